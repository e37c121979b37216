// What the large-input window test and its benchmark share: a vault text well over what the Open
// panel's box shows (a real recovery sheet padded with line breaks, which still opens), and the
// ways a person brings it in from outside the page: a real X drag from another program, and the
// X clipboard for a paste.
import { execFileSync, spawn } from 'node:child_process';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { mainWindow } from './desktop.mjs';
import { quietEnv, waitFor } from './webdriver.mjs';

/**
 * The recovery sheet of a vault sealed at the format's cheapest cost with `ciphertextBytes` of
 * ciphertext (the message itself when none is given), padded with line breaks to `size` bytes.
 */
export function paddedSheet(engine, { message, phrase, size, ciphertextBytes }) {
  const record = engine.encryptVault({
    plaintext: message,
    password: phrase,
    mode: 'self',
    opslimit: 1,
    memlimit: engine.MIN_MEMLIMIT,
  });
  if (ciphertextBytes) record.content.ciphertext = engine.b64urlEncode(new Uint8Array(ciphertextBytes));
  const sheet = engine.buildRecoverySheet(record, engine.sheetFileName(), engine.computeEnvelopeId(record));
  const bytes = Buffer.byteLength(sheet);
  if (bytes > size) throw new Error(`the sheet (${bytes} bytes) is over ${size} bytes`);
  return sheet + '\n'.repeat(size - bytes);
}

/** Builds the drag source (drag_source.c) into `dir` and returns its path. */
export function buildDragSource(dir) {
  const binary = path.join(dir, 'drag_source');
  const gtk = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0']).toString().trim();
  execFileSync('cc', [
    '-o',
    binary,
    new URL('./drag_source.c', import.meta.url).pathname,
    ...gtk.split(/\s+/),
  ]);
  return binary;
}

// Where an element's centre is on the X screen: the web view sits under the menu bar.
async function screenPoint(session, css) {
  const [px, py] = await session.execute(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect();
     return [window.screenX + r.x + r.width / 2,
             window.screenY + window.outerHeight - window.innerHeight + r.y + r.height / 2];`,
    css,
  );
  return [Math.round(px), Math.round(py)];
}

/**
 * Drags `file` from the drag source onto `css` with a real press, moves and release, as a person
 * drags from a file manager; resolves once the source says the drag has ended. The pauses pace
 * the pointer's motion (X delivers a drag's moves as they come): they wait for no event.
 */
export async function dragFile({ session, display, x }, dragSource, file, css) {
  const source = spawn(dragSource, [file], {
    env: { ...quietEnv, DISPLAY: display },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let said = '';
  source.stdout.on('data', (chunk) => (said += chunk));
  try {
    await waitFor(async () => said.includes('ready'), 60000, 'the drag source window');
    const [tx, ty] = await screenPoint(session, css);
    x('xdotool', 'mousemove', '40', '40', 'mousedown', '1');
    for (let step = 1; step <= 6; step++) {
      const f = step / 6;
      x(
        'xdotool',
        'mousemove',
        String(Math.round(40 + (tx - 40) * f)),
        String(Math.round(40 + (ty - 40) * f)),
      );
      await sleep(150);
    }
    x('xdotool', 'mouseup', '1');
    await waitFor(async () => said.includes('finished'), 60000, 'the drag to end');
  } finally {
    source.kill();
  }
}

/**
 * Puts the text of `file` on the X clipboard of `display`, served by an xclip that stays in the
 * foreground; returns the function that stops it.
 */
export async function offerOnClipboard(display, file) {
  const owner = spawn('xclip', ['-quiet', '-selection', 'clipboard', '-i', file], {
    env: { ...quietEnv, DISPLAY: display },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let said = '';
  owner.stderr.on('data', (chunk) => (said += chunk));
  // xclip -quiet says nothing once it owns the selection; reading it back shows it does.
  await waitFor(
    async () => {
      if (owner.exitCode !== null) throw new Error(`xclip ended: ${said}`);
      try {
        return (
          execFileSync('xclip', ['-selection', 'clipboard', '-o'], {
            env: { ...quietEnv, DISPLAY: display },
            stdio: ['ignore', 'pipe', 'ignore'],
            maxBuffer: 64 * 1024 * 1024,
          }).length > 0
        );
      } catch {
        return false;
      }
    },
    60000,
    'xclip to own the clipboard',
  );
  return () => owner.kill();
}

/** Presses ctrl+v in the vault text box of the real window. */
export async function pasteIntoBox({ session, x }) {
  await session.click('#vault-decrypt-input');
  // No window manager: keys go to the window under the pointer.
  x('xdotool', 'mousemove', '--window', mainWindow(x), '5', '5');
  x('xdotool', 'key', '--clearmodifiers', 'ctrl+v');
}
