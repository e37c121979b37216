// dovro.html from disk in a WebKit browser: WebKitGTK's own MiniBrowser (shipped with the web
// engine the app runs on) in automation mode, driven through WebKitWebDriver with real clicks and
// keys. Vaults sealed there open in the engine and dovro-cli, and a dovro-cli vault opens there.
import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { after, before, test } from 'node:test';
import { cli, engine, FAST, scratch } from '../cli/support.mjs';
import { Session, startDriver, startXvfb, stopAll, waitFor } from '../window/webdriver.mjs';
import { buildPage, HANG_GUARD_MS } from './harness.mjs';

const MINIBROWSER = process.env.DOVRO_MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const files = scratch();
// Typed through the driver, which sends key events: ASCII keeps the test about the page, not
// about the driver's keyboard (the other browsers' tests paste a phrase beyond ASCII).
const PHRASE = 'correct horse battery staple 42';
const MESSAGE = 'Grüße ✓ 🦊\nline two\ttab';
// The driver types neither characters beyond the BMP nor a tab (that moves the focus).
const TYPED = 'Grüße ✓\nline two';
const value = (css) => session.execute('return document.querySelector(arguments[0]).value', css);

let built;
let session;
before(async () => {
  built = await buildPage();
  const driver = await startDriver(await startXvfb());
  const response = await fetch(`${driver}/session`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] } },
      },
    }),
  });
  const started = await response.json();
  assert.ok(response.ok, JSON.stringify(started.value));
  session = new Session(driver, started.value.sessionId);
});
after(async () => {
  await session?.end().catch(() => {});
  await stopAll();
  await rm(built.dir, { recursive: true, force: true });
});

async function openFresh() {
  await session.post('/url', { url: built.url });
  await session.waitForText('#vault-load-status', 'Ready', HANG_GUARD_MS);
}

async function settled(css, working) {
  return waitFor(
    async () => {
      const text = await session.text(css);
      return text !== '' && text !== working && text;
    },
    HANG_GUARD_MS,
    `${css} to leave "${working}"`,
  );
}

test('starts from disk to Ready, and its policy blocks an injected script', async () => {
  await openFresh();
  const outcome = await session.execute(`
    const script = document.createElement('script');
    script.textContent = 'window.__injected = true;';
    document.body.append(script);
    return { injected: window.__injected === true, resources: performance.getEntriesByType('resource').length };`);
  assert.deepEqual(outcome, { injected: false, resources: 0 });
});

test('seals in both modes; the vault opens in the engine and dovro-cli, and a dovro-cli vault opens here', async () => {
  await openFresh();
  for (const [mode, preset] of [
    ['self', 'quick'],
    ['share', 'strong'],
  ]) {
    await session.type('#vault-encrypt-message', TYPED);
    await session.type('#vault-encrypt-password', PHRASE);
    assert.deepEqual(
      [await value('#vault-encrypt-message'), await value('#vault-encrypt-password')],
      [TYPED, PHRASE],
    );
    await session.click(`#vault-mode-${mode}`);
    await session.click(`#vault-lock-preset-${preset}`);
    await session.click('#vault-encrypt-submit');
    // The first vault was neither saved nor copied: replacing it is asked first.
    if (preset !== 'quick') {
      assert.equal(
        await session.execute(
          'return !document.getElementById("vault-encrypt-replace").classList.contains("vault-hidden")',
        ),
        true,
      );
      await session.click('#vault-encrypt-replace-yes');
    }
    assert.equal(
      await settled('#vault-encrypt-status', 'Encrypting...'),
      'Locked! Save the box file and remember your secret phrase.',
    );
    const text = await session.text('#vault-encrypt-result-json');
    const record = engine.parseVaultInput(text);
    assert.deepEqual([record.mode, record.kdf.opslimit], [mode, engine.LOCK_PRESETS[preset].opslimit]);
    if (preset === 'quick') assert.equal(engine.decryptVault({ vault: record, password: PHRASE }), TYPED);
    const run = cli(['open', '-'], { phrase: PHRASE, input: text, files });
    assert.equal(run.stdout.toString('utf8'), TYPED, run.stderr);
  }

  const sealed = cli(
    ['seal', '--mode', 'share', '--text', '--opslimit', '1', '--memlimit', String(FAST.memlimit), '-'],
    {
      phrase: PHRASE,
      input: MESSAGE,
      files,
    },
  );
  assert.equal(sealed.status, 0, sealed.stderr);
  await session.click('#app-tab-open');
  // The whole line at once, as a paste puts it.
  await session.execute(
    `const box = document.getElementById('vault-decrypt-input');
     box.value = arguments[0];
     box.dispatchEvent(new Event('input', { bubbles: true }));`,
    sealed.stdout.toString('utf8'),
  );
  await session.type('#vault-decrypt-password', PHRASE);
  await session.click('#vault-decrypt-submit');
  assert.equal(await settled('#vault-decrypt-status', 'Decrypting...'), 'Decrypted successfully');
  assert.equal(await session.text('#vault-decrypt-result-text'), MESSAGE);
});
