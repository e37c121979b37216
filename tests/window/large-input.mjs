// What the large-input window test and its benchmark share: a vault text well over what the Open
// panel's box shows (a real recovery sheet padded with line breaks, which still opens), and the
// ways a person brings it in from outside the page: a real X drag from another program, and the
// X clipboard for a paste.
import { execFileSync, spawn } from 'node:child_process';
import { keysHandled, mainWindow } from './desktop.mjs';
import { buildDragSource, dragOnto } from './drag.mjs';
import { quietEnv, waitFor } from './webdriver.mjs';
import { PAGE } from '../support/page.mjs';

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

export { buildDragSource };

/**
 * Drags `file` from the drag source onto `css`, as a person drags from a file manager; resolves
 * once the drag has ended in the page.
 */
export async function dragFile(app, dragSource, file, css) {
  await dragOnto(app, dragSource, [file], css);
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
  await session.click(`#${PAGE.decryptInput}`);
  // No window manager: keys go to the window under the pointer.
  const id = mainWindow(x);
  x('xdotool', 'mousemove', '--sync', '--window', id, '5', '5');
  await keysHandled(x, id, 'the window');
  x('xdotool', 'key', '--clearmodifiers', 'ctrl+v');
}
