// The whole app as a user meets it, in the real window: seal, open, save through the native save
// dialog, copy to the X clipboard, load through the native open dialog. One launch for the file;
// the cases run in order and build on the vault sealed by the first of them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import sodium from 'libsodium-wrappers-sumo';
import { pageReady, waitFor } from './webdriver.mjs';
import { chooseInOpenDialog, dialog, dialogGone } from './desktop.mjs';
import { launchForFile } from './launch.mjs';
import { shellCaughtUp } from './pending-command.mjs';
import { PAGE } from '../support/page.mjs';

// Non-ASCII from three scripts plus markup that must stay text, and a line break.
const MESSAGE = 'Grüße, Zoë — 日本語 ✓ <b>bold</b> & "quotes" <script>alert(1)</script>\nline two';
const PHRASE = 'correct horse battery staple';
const LOCKED = 'Locked! Save the box file and remember your secret phrase.';

let engine;
let downloads; // the save dialog starts in HOME/Downloads, so everything saved lands here
let sealed; // { record, fileText, envelopeId } of the vault sealed in the window
const saved = {}; // the files the save dialog wrote, by kind

const app = launchForFile({
  folder: 'dovro-app-',
  prepare: async (home) => {
    await sodium.ready;
    globalThis.sodium = sodium; // the engine calls libsodium through this global
    engine = await import('../../ui/engine/index.js');
    downloads = path.join(home, 'Downloads');
    fs.mkdirSync(downloads);
  },
  options: (home) => ({
    env: { HOME: home },
    ready: pageReady,
  }),
});

const value = (css) => app.session.execute('return document.querySelector(arguments[0]).value', css);
const setValue = (css, text) =>
  app.session.execute(
    `const el = document.querySelector(arguments[0]);
     el.value = arguments[1];
     el.dispatchEvent(new Event('input', { bubbles: true }));`,
    css,
    text,
  );
const hidden = (css) =>
  app.session.execute('return document.querySelector(arguments[0]).classList.contains("vault-hidden")', css);

// Opens whatever the vault text box holds with the phrase, as a user does.
async function openWithPhrase() {
  await app.session.type(`#${PAGE.decryptPassword}`, PHRASE);
  await app.session.click(`#${PAGE.decryptSubmit}`);
  await app.session.waitForText(`#${PAGE.decryptStatus}`, 'Decrypted successfully');
}

// Loads a file through "or choose a file" and the native open dialog.
async function pickFile(file) {
  await app.session.click(`label[for="${PAGE.decryptFile}"]`);
  await chooseInOpenDialog(app.x, file);
  await dialogGone(app.x, 'Open a vault');
}

// Saves through a result button: accepts the dialog's suggested name in HOME/Downloads and
// returns the one new file once it holds `expected` (or whatever it holds after the wait).
async function saveWith(button, expected) {
  const before = new Set(fs.readdirSync(downloads));
  const clicked = Date.now();
  await app.session.click(button);
  // Each dialog is titled for what it saves.
  const title = button === `#${PAGE.recoveryBtn}` ? 'Save recovery sheet' : 'Save vault file';
  await dialog(app.x, title);
  app.x('xdotool', 'key', 'Return');
  await dialogGone(app.x, title);
  let file;
  await waitFor(
    async () => {
      // A save writes a hidden temporary file first and renames it over the target.
      const fresh = fs.readdirSync(downloads).filter((name) => !before.has(name) && !name.startsWith('.'));
      if (fresh.length !== 1) return false;
      file = path.join(downloads, fresh[0]);
      return fs.readFileSync(file, 'utf8') === expected;
    },
    10000,
    `${button} to write its file`,
  ).catch(() => {});
  assert.ok(file, `${button} saved no file into ${downloads}`);
  return { file, name: path.basename(file), bytes: fs.readFileSync(file), clicked, done: Date.now() };
}

// The time a suggested name carries (UTC, to the millisecond), as a Date.
function stampOf(name, pattern) {
  const match = pattern.exec(name);
  assert.ok(match, `${name} matches ${pattern}`);
  const [, date, h, m, s, ms] = match;
  return new Date(`${date}T${h}:${m}:${s}.${ms}Z`);
}

test('the page finds the shell as its host: the frozen bridge and the native open dialog', async () => {
  const bridge = await app.session.execute(`
    const b = window.__DOVRO__;
    return { present: typeof b?.invoke === 'function', frozen: Object.isFrozen(b) };`);
  assert.deepEqual(bridge, { present: true, frozen: true });

  // "or choose a file" opens the native dialog; the web view's own file input is never clicked.
  await app.session.click(`#${PAGE.tabOpen}`);
  await app.session.execute(`
    window.__inputClicks = 0;
    document.getElementById('${PAGE.decryptFile}')
      .addEventListener('click', () => window.__inputClicks++, true);`);
  await app.session.click(`label[for="${PAGE.decryptFile}"]`);
  await dialog(app.x, 'Open a vault');
  app.x('xdotool', 'key', 'Escape');
  await dialogGone(app.x, 'Open a vault');
  assert.equal(await app.session.execute('return window.__inputClicks'), 0);
  assert.equal(await value(`#${PAGE.decryptInput}`), '');
  await app.session.click(`#${PAGE.tabLock}`);
});

test('a message sealed with the quick preset opens again with its phrase, exactly', async () => {
  await app.session.type(`#${PAGE.encryptMessage}`, MESSAGE);
  assert.equal(await value(`#${PAGE.encryptMessage}`), MESSAGE, 'WebDriver typed the message as is');
  await app.session.type(`#${PAGE.encryptPassword}`, PHRASE);
  await app.session.click(`#${PAGE.lockPresetQuick}`);
  await app.session.click(`#${PAGE.encryptSubmit}`);
  await app.session.waitForText(`#${PAGE.encryptStatus}`, LOCKED);

  assert.equal(await hidden(`#${PAGE.encryptResult}`), false);
  const fileText = await app.session.text(`#${PAGE.encryptResultJson}`);
  const record = JSON.parse(fileText);
  assert.equal(fileText, engine.fileForm(record), 'the panel shows the file form');
  assert.equal(record.schema, 'VASKEL-VAULT-V2');
  assert.equal(record.mode, 'self');
  const quick = engine.LOCK_PRESETS.quick;
  assert.deepEqual([record.kdf.opslimit, record.kdf.memlimit], [quick.opslimit, quick.memlimit]);
  const envelopeId = await app.session.text(`#${PAGE.encryptResultEnvelopeId}`);
  assert.match(envelopeId, /^[0-9a-f]{64}$/);
  assert.equal(envelopeId, engine.computeEnvelopeId(record));
  assert.deepEqual(
    [await value(`#${PAGE.encryptMessage}`), await value(`#${PAGE.encryptPassword}`)],
    ['', ''],
    'message and phrase are emptied after a seal',
  );
  sealed = { record, fileText, envelopeId };

  await app.session.click(`#${PAGE.tabOpen}`);
  await setValue(`#${PAGE.decryptInput}`, fileText); // as a paste would put it there
  await openWithPhrase();
  assert.equal(await app.session.text(`#${PAGE.decryptResultText}`), MESSAGE);
  assert.equal(await hidden(`#${PAGE.decryptResult}`), false);
  assert.match(
    await app.session.text(`#${PAGE.decryptResultMeta}`),
    /^Mode: your own note {2}\| {2}Created: /,
  );
  assert.equal(await value(`#${PAGE.decryptPassword}`), '', 'the phrase is emptied after an open');
  await app.session.click(`#${PAGE.tabLock}`);
});

test('"Save vault file" and "Save recovery sheet" write through the native save dialog', async () => {
  assert.ok(sealed, 'needs the vault sealed above');
  const vaultName = /^vault-(\d{4}-\d\d-\d\d)_(\d\d)-(\d\d)-(\d\d)-(\d{3})\.vault\.json$/;
  const sheetName = /^vault-recovery-(\d{4}-\d\d-\d\d)_(\d\d)-(\d\d)-(\d\d)-(\d{3})\.txt$/;
  // The sheet names the vault file by the date of sealing alone.
  const sheetText = engine.buildRecoverySheet(
    sealed.record,
    `vault-${sealed.record.created_at.slice(0, 10)}.vault.json`,
    sealed.envelopeId,
  );
  // The page is built with the default SITE_HOST, the one a plain import of the engine gets.
  assert.ok(sheetText.includes(`https://${engine.SITE_HOST}/`));

  for (const [kind, button, pattern, expected] of [
    ['vault', `#${PAGE.downloadBtn}`, vaultName, sealed.fileText],
    ['sheet', `#${PAGE.recoveryBtn}`, sheetName, sheetText],
  ]) {
    const result = await saveWith(button, expected);
    const stamp = stampOf(result.name, pattern).getTime();
    assert.ok(
      stamp >= result.clicked - 1000 && stamp <= result.done + 1000,
      `${result.name} carries the UTC time of the click`,
    );
    assert.deepEqual(result.bytes, Buffer.from(expected, 'utf8'), `${kind}: byte for byte`);
    saved[kind] = result.file;
  }
});

test('"Copy as text" puts the single-line form on the X clipboard', async () => {
  assert.ok(sealed, 'needs the vault sealed above');
  await app.session.execute(`document.getElementById('${PAGE.encryptStatus}').textContent = ''`);
  await app.session.click(`#${PAGE.copyBtn}`);
  await app.session.waitForText(`#${PAGE.encryptStatus}`, 'Copied vault text to clipboard');
  const expected = engine.vaultToText(sealed.record);
  assert.match(expected, /^ZMT-VAULT-V2\.[A-Za-z0-9_-]+$/);
  assert.equal(app.x('xclip', '-selection', 'clipboard', '-o'), expected);
});

test('"or choose a file" loads a saved vault or sheet through the native open dialog', async () => {
  assert.ok(saved.vault && saved.sheet, 'needs the files saved above');
  await app.session.click(`#${PAGE.tabOpen}`);
  for (const file of [saved.vault, saved.sheet]) {
    await setValue(`#${PAGE.decryptInput}`, 'stale text');
    await app.session.execute(`document.getElementById('${PAGE.decryptResultText}').textContent = ''`);
    await pickFile(file);
    await app.session.waitForText(
      `#${PAGE.decryptStatus}`,
      `Loaded ${path.basename(file)}. Now type the password.`,
    );
    assert.equal(await value(`#${PAGE.decryptInput}`), fs.readFileSync(file, 'utf8'));
    await openWithPhrase();
    assert.equal(await app.session.text(`#${PAGE.decryptResultText}`), MESSAGE);
  }

  // Cancelling the dialog leaves the text box and the status line as they were.
  const textBefore = await value(`#${PAGE.decryptInput}`);
  await app.session.click(`label[for="${PAGE.decryptFile}"]`);
  await dialog(app.x, 'Open a vault');
  app.x('xdotool', 'key', 'Escape');
  await dialogGone(app.x, 'Open a vault');
  await shellCaughtUp(app.session); // the cancel's answer reaches the page after the dialog goes
  assert.equal(await value(`#${PAGE.decryptInput}`), textBefore);
  assert.equal(await app.session.text(`#${PAGE.decryptStatus}`), 'Decrypted successfully');
});

// The shell hands such a file over as its bytes (it might be a picture of a sheet); the page finds
// it is no picture either, and says so by its name.
test('a picked file that is binary or too large is refused in the Open panel; the box keeps its text', async () => {
  const CHOOSE = 'Choose the .vault.json file or the recovery sheet .txt file.';
  const binary = path.join(app.dir, 'photo.json');
  fs.writeFileSync(binary, Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46]));
  const huge = path.join(app.dir, 'huge.json');
  fs.writeFileSync(huge, Buffer.alloc(3 * 1024 * 1024 + 1, 0x20));
  const cases = [
    [binary, `photo.json is not a text file, so it cannot be a vault. ${CHOOSE}`],
    [huge, `huge.json is larger than 3 MiB, too large to be a vault. ${CHOOSE}`],
  ];
  await app.session.click(`#${PAGE.tabOpen}`);
  for (const [file, status] of cases) {
    await setValue(`#${PAGE.decryptInput}`, 'kept text');
    await pickFile(file);
    await app.session.waitForText(`#${PAGE.decryptStatus}`, status);
    assert.equal(await value(`#${PAGE.decryptInput}`), 'kept text', file);
  }
});

test('after all of it the web view is still on the page, ready', async () => {
  assert.equal(await app.session.get('/url'), 'dovro://localhost/index.html');
  assert.equal((await app.session.get('/window/handles')).length, 1);
  assert.equal(await app.session.text(`#${PAGE.loadStatus}`), 'Ready');
});
