// A full seal and a full open through the window's own controls. The figure is taken in the page,
// from the form's submit to the frame that paints the success status, so neither typing nor
// WebDriver round trips are part of it; the page's own step marks break it into phases.
import { COSTS } from './page-argon2.mjs';
import { PAGE } from '../../tests/support/page.mjs';

const LOCKED = 'Locked! Save the box file and remember your secret phrase.';
const OPENED = 'Decrypted successfully';
// Scores well above the strength gate; nothing here ever prints it.
const PHRASE = 'copper lantern drifts north quietly';
const MESSAGE = 'Benchmark message: the figures below are only as good as the machine is quiet.';

// Arms a one-shot timer in the page: the form's submit to the status showing `success`, and on
// to the frame that paints it (a task queued from that frame's callback runs after the frame).
const ARM = `
  const [statusId, success] = arguments;
  const status = document.getElementById(statusId);
  const timing = (window.__dovroBench = { shownAt: null, paintedAt: null, failure: null });
  const observer = new MutationObserver(() => {
    const text = status.textContent;
    if (text === success) {
      timing.shownAt = performance.now();
      requestAnimationFrame(() =>
        setTimeout(() => {
          timing.paintedAt = performance.now();
          timing.finish();
        }, 0),
      );
    } else if (status.className.includes('err')) {
      timing.failure = text;
      timing.finish();
    }
    else return;
    observer.disconnect();
  });
  observer.observe(status, { childList: true, characterData: true, subtree: true });
  timing.done = new Promise((resolve) => (timing.finish = resolve));`;

// The operation's steps as the page marked them, in ms since its submit, once it has ended (the
// page answers then: nothing polls it meanwhile).
const READ = `
  const timing = window.__dovroBench;
  await timing.done;
  const steps = {};
  for (const m of performance.getEntriesByType('mark')) {
    if (m.name.startsWith('dovro-op-')) steps[m.name.slice('dovro-op-'.length)] = m.startTime;
  }
  const origin = steps.submit;
  for (const key of Object.keys(steps)) steps[key] -= origin;
  steps.status = timing.shownAt - origin;
  steps.painted = timing.paintedAt - origin;
  return { failure: timing.failure, steps };`;

// Durations of the phases of one seal or open, from the steps the page marked. A worker that was
// started and ready (its library loaded, its derivation code warmed) before the submit makes its
// wait 0.
const workerReady = (s) => s['worker-codeWarmed'] ?? s['worker-libraryReady'];
export const PHASES = [
  ['submit handler', (s) => s.deferred],
  ['worker wait', (s) => Math.max(workerReady(s), s.deferred) - s.deferred],
  ['job posted', (s) => s['worker-jobStart'] - Math.max(workerReady(s), s.deferred)],
  ['derivation', (s) => s['worker-deriveEnd'] - s['worker-deriveStart']],
  [
    'rest of the crypto',
    (s) => s['worker-jobEnd'] - s['worker-jobStart'] - (s['worker-deriveEnd'] - s['worker-deriveStart']),
  ],
  ['answer posted', (s) => s.answer - s['worker-jobEnd']],
  ['result rendered', (s) => s.status - s.answer],
  ['status painted', (s) => s.painted - s.status],
];

// Resolves once the form's next worker has `bytes` of memory ready, as the page marks it: a person
// types a phrase for seconds, long enough for that, so the button is pressed only then.
const WORKER_WARMED = `
  const [bytes] = arguments;
  const warmed = () =>
    performance.getEntriesByName('dovro-worker-warmed').some((m) => m.detail?.bytes >= bytes);
  return new Promise((resolve) => {
    if (warmed()) return resolve(true);
    const observer = new PerformanceObserver(() => {
      if (!warmed()) return;
      observer.disconnect();
      resolve(true);
    });
    observer.observe({ type: 'mark' });
  });`;

// Whether the Lock panel asks before discarding the vault it still shows (every seal after the
// first: the bench keeps none of them).
const REPLACE_ASKED = `return !document.getElementById('${PAGE.encryptReplace}').classList.contains('vault-hidden')`;

async function timedSubmit(view, formId, statusId, success, submitCss, memlimit) {
  await view.execute(WORKER_WARMED, memlimit);
  await view.execute(ARM, statusId, success);
  await view.click(submitCss);
  // The figure starts at the submit the page takes, so answering the question costs it nothing.
  if (formId === PAGE.encryptForm && (await view.execute(REPLACE_ASKED))) {
    await view.click(`#${PAGE.encryptReplaceYes}`);
  }
  const timing = await view.execute(READ);
  if (timing.failure !== null) throw new Error(`${formId}: ${timing.failure}`);
  return { ms: timing.steps.painted, steps: timing.steps };
}

export async function sealAndOpen(view, preset, { onSealStart, onSealEnd } = {}) {
  const memlimit = COSTS.find((c) => c.name === preset).memlimitMiB * 1024 * 1024;
  await view.click(`#${PAGE.tabLock}`);
  await view.type(`#${PAGE.encryptMessage}`, MESSAGE);
  await view.click(`#vault-lock-preset-${preset}`);
  await view.type(`#${PAGE.encryptPassword}`, PHRASE);
  onSealStart?.();
  const seal = await timedSubmit(
    view,
    PAGE.encryptForm,
    PAGE.encryptStatus,
    LOCKED,
    `#${PAGE.encryptSubmit}`,
    memlimit,
  );
  onSealEnd?.();
  const fileText = await view.execute(
    `return document.getElementById('${PAGE.encryptResultJson}').textContent`,
  );

  await view.click(`#${PAGE.tabOpen}`);
  await view.type(`#${PAGE.decryptInput}`, fileText);
  await view.type(`#${PAGE.decryptPassword}`, PHRASE);
  const open = await timedSubmit(
    view,
    PAGE.decryptForm,
    PAGE.decryptStatus,
    OPENED,
    `#${PAGE.decryptSubmit}`,
    memlimit,
  );
  await view.click(`#${PAGE.tabLock}`);
  return { sealMs: seal.ms, openMs: open.ms, sealSteps: seal.steps, openSteps: open.steps };
}
