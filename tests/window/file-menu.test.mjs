// The File menu a Linux user looks for: Open… (Ctrl+O) chooses a vault file for the Open panel,
// Save (Ctrl+S) saves the latest vault, both also reached through their mnemonics (Alt+F, then
// the letter). After a file is loaded the caret is in the phrase field, and a save dialog starts
// in the folder the last file was opened from or saved to. The cases run in order on one launch.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { pageReady, waitFor } from './webdriver.mjs';
import { chooseInOpenDialog, dialog, dialogGone, openMenus, pressInMainWindow } from './desktop.mjs';
import { launchForFile } from './launch.mjs';
import { PAGE } from '../support/page.mjs';

const LOCKED = 'Locked! Save the box file and remember your secret phrase.';
let elsewhere; // a folder of its own, away from HOME and its Downloads

const app = launchForFile({
  folder: 'dovro-file-menu-',
  prepare: (home) => {
    fs.mkdirSync(path.join(home, 'Downloads'));
    elsewhere = path.join(home, 'kept', 'vaults');
    fs.mkdirSync(elsewhere, { recursive: true });
    fs.writeFileSync(path.join(elsewhere, 'old.vault.json'), 'ZMT-VAULT-V2.from-the-menu');
  },
  options: (home) => ({ env: { HOME: home }, ready: pageReady }),
});

const run = (body, ...args) => app.session.execute(body, ...args);
const focused = () => run('return document.activeElement && document.activeElement.id');

function screenshot(name) {
  const dir = process.env.DOVRO_SCREENSHOT_DIR;
  if (dir) app.x('import', '-window', 'root', `${dir}/file-menu-${name}.png`);
}

// The new files of `folder` (a save writes a hidden temporary file first), once there is one.
async function savedInto(folder, before) {
  return waitFor(
    async () => {
      const fresh = fs.readdirSync(folder).filter((n) => !before.includes(n) && !n.startsWith('.'));
      return fresh.length > 0 && fresh;
    },
    20000,
    `a file saved into ${folder}`,
  );
}

test('Ctrl+O chooses a file for the Open panel and puts the caret in the phrase field', async () => {
  await pressInMainWindow(app.x, 'ctrl+o');
  await chooseInOpenDialog(app.x, path.join(elsewhere, 'old.vault.json'));
  await dialogGone(app.x, 'Open a vault');
  await waitFor(
    async () => (await run('return document.getElementById("vault-decrypt-input").value')) !== '',
    20000,
    'the file in the vault box',
  );
  assert.equal(
    await run('return document.getElementById("vault-decrypt-input").value'),
    'ZMT-VAULT-V2.from-the-menu',
  );
  assert.equal(
    await run('return document.getElementById("app-tab-open").getAttribute("aria-selected")'),
    'true',
  );
  assert.equal(await focused(), 'vault-decrypt-password');
});

test('Alt+F opens the File menu; O there is Open…', async () => {
  await pressInMainWindow(app.x, 'alt+f');
  await waitFor(async () => openMenus(app.x).length > 0, 20000, 'the File menu');
  screenshot('open');
  app.x('xdotool', 'key', 'o');
  await dialog(app.x, 'Open a vault');
  app.x('xdotool', 'key', 'Escape');
  await dialogGone(app.x, 'Open a vault');
});

test('Ctrl+S saves the latest vault, starting where the last file was opened; the sheet has its own title', async () => {
  await run(`
    document.getElementById('app-tab-lock').click();
    const set = (id, v) => {
      const el = document.getElementById(id);
      el.value = v;
      el.dispatchEvent(new Event('input', { bubbles: true }));
    };
    set('vault-encrypt-message', 'saved from the menu');
    set('vault-encrypt-password', 'correct horse battery staple');
    document.getElementById('vault-lock-preset-quick').click();
    document.getElementById('vault-encrypt-submit').click();`);
  await app.session.waitForText(`#${PAGE.encryptStatus}`, LOCKED);

  const before = fs.readdirSync(elsewhere);
  await pressInMainWindow(app.x, 'ctrl+s');
  await dialog(app.x, 'Save vault file');
  screenshot('save-dialog');
  app.x('xdotool', 'key', 'Return'); // the suggested name, in the folder the dialog starts in
  await dialogGone(app.x, 'Save vault file');
  const [vaultFile] = await savedInto(elsewhere, before);
  assert.match(vaultFile, /\.vault\.json$/);

  const next = fs.readdirSync(elsewhere);
  await app.session.click(`#${PAGE.recoveryBtn}`);
  await dialog(app.x, 'Save recovery sheet');
  screenshot('sheet-dialog');
  app.x('xdotool', 'key', 'Return');
  await dialogGone(app.x, 'Save recovery sheet');
  const [sheet] = await savedInto(elsewhere, next);
  assert.match(sheet, /\.txt$/);
  assert.deepEqual(fs.readdirSync(path.join(app.dir, 'Downloads')), []);
});
