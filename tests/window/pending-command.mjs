// A dialog command does not settle until its dialog is answered, so the test starts it, answers
// the dialog with X input, and only then collects how it settled.
import { waitFor } from './webdriver.mjs';

/**
 * Calls a native command from the page without waiting; its outcome lands in window.__outcome.
 * `via`: the bridge function to call ("invoke", or "invokeDetailed" for failures with their kind).
 */
export async function startCommand(session, name, args, via = 'invoke') {
  await session.execute(
    `window.__outcome = undefined;
     window.__DOVRO__[arguments[2]](arguments[0], arguments[1]).then(
       (value) => { window.__outcome = { value }; },
       (error) => { window.__outcome = { error: typeof error === 'string' ? error : { ...error } }; });`,
    name,
    args,
    via,
  );
}

/** Waits for the started command to settle: `{ value }` or `{ error }`. */
export function commandOutcome(session) {
  return waitFor(async () => session.execute('return window.__outcome ?? null'), 20000, 'the command');
}

/**
 * Returns once the shell has answered a bridge call made now. It answers in order, so every answer
 * it sent before (a cancelled dialog's, say) has reached the page, and the page's handling of that
 * answer has run. The call names no command, which the shell refuses without doing anything.
 */
export function shellCaughtUp(session) {
  return session.execute(
    `return window.__DOVRO__.invoke('no_such_command', {}).then(() => 'answered', () => 'answered');`,
  );
}
