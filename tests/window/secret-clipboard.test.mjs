// "Copy message" puts a secret on the real X clipboard: marked so for clipboard managers, and
// cleared again after its time, but only while the clipboard still holds exactly that copy. The
// copied vault line is no secret and stays. The test build shortens the 30 s the app waits.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { pageReady, waitFor } from './webdriver.mjs';
import { launchForFile } from './launch.mjs';
import { PAGE } from '../support/page.mjs';

const LIFETIME_MS = 1500;
const LOCKED = 'Locked! Save the box file and remember your secret phrase.';
const PHRASE = 'correct horse battery staple';
const MESSAGE = 'Door code 2580';

const app = launchForFile({
  options: () => ({ env: { DOVRO_TEST_SECRET_CLIPBOARD_MS: String(LIFETIME_MS) }, ready: pageReady }),
});

const run = (body, ...args) => app.session.execute(body, ...args);

// What the clipboard holds now; null when nobody owns it.
function clipboard(target = 'UTF8_STRING') {
  const read = spawnSync('xclip', ['-selection', 'clipboard', '-t', target, '-o'], {
    env: { ...process.env, DISPLAY: app.display },
    encoding: 'utf8',
  });
  return read.status === 0 ? read.stdout : null;
}

// Another program takes the clipboard (xclip stays in the background to serve it).
function copyElsewhere(text) {
  spawnSync('xclip', ['-selection', 'clipboard', '-i'], {
    env: { ...process.env, DISPLAY: app.display },
    input: text,
    stdio: ['pipe', 'ignore', 'ignore'],
  });
}

// Long enough for a clearing that was due to have run; a fault shows as content that stayed
// or went, never as a test that waits on the machine's speed to pass.
const pastTheLifetime = () => new Promise((resolve) => setTimeout(resolve, 4 * LIFETIME_MS));

async function copyMessage() {
  await app.session.click(`#${PAGE.decryptCopyBtn}`);
  await app.session.waitForText(`#${PAGE.decryptStatus}`, 'Copied; the clipboard is cleared in 30 s');
  await waitFor(async () => clipboard() === MESSAGE, undefined, 'the message on the clipboard');
}

test('the opened message is cleared from the clipboard, unless something else was copied since', async () => {
  await run(
    `
    const set = (id, v) => {
      const el = document.getElementById(id);
      el.value = v;
      el.dispatchEvent(new Event('input', { bubbles: true }));
    };
    set('vault-encrypt-message', arguments[0]);
    set('vault-encrypt-password', arguments[1]);
    document.getElementById('vault-lock-preset-quick').click();`,
    MESSAGE,
    PHRASE,
  );
  await app.session.click(`#${PAGE.encryptSubmit}`);
  await app.session.waitForText(`#${PAGE.encryptStatus}`, LOCKED);
  const vaultText = await app.session.text(`#${PAGE.encryptResultJson}`);
  await app.session.click(`#${PAGE.tabOpen}`);
  await run(
    `const box = document.getElementById('vault-decrypt-input');
     box.value = arguments[0];
     box.dispatchEvent(new Event('input', { bubbles: true }));
     document.getElementById('vault-decrypt-password').value = arguments[1];
     document.getElementById('vault-decrypt-password').dispatchEvent(new Event('input', { bubbles: true }));`,
    vaultText,
    PHRASE,
  );

  await app.session.click(`#${PAGE.decryptSubmit}`);
  await app.session.waitForText(`#${PAGE.decryptStatus}`, 'Decrypted successfully');
  await copyMessage();
  await waitFor(async () => clipboard() === null, undefined, 'the copied message to be cleared');

  await run('document.getElementById("vault-decrypt-status").textContent = ""');
  await copyMessage();
  copyElsewhere('mine, copied after');
  await pastTheLifetime();
  assert.equal(clipboard(), 'mine, copied after');
});

test('the copied vault line is no secret: not marked, and not cleared', async () => {
  await app.session.click(`#${PAGE.tabLock}`);
  await app.session.click(`#${PAGE.copyBtn}`);
  await app.session.waitForText(`#${PAGE.encryptStatus}`, 'Copied vault text to clipboard');
  const line = clipboard();
  assert.ok(line?.startsWith('ZMT-VAULT-V2.'), line);
  assert.ok(!clipboard('TARGETS').split('\n').includes('x-kde-passwordManagerHint'));
  await pastTheLifetime();
  assert.equal(clipboard(), line);
});
