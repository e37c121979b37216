// Printing the recovery sheet from the app: the button brings up the toolkit's print dialog (the
// shell's own, since a page driven by WebDriver never gets window.print's dialog), and its "Print
// to File" writes a PDF of the page's print view.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pageReady, waitFor } from './webdriver.mjs';
import { chooseInOpenDialog, dialog, dialogGone } from './desktop.mjs';
import { launchForFile } from './launch.mjs';
import { PAGE } from '../support/page.mjs';

const LOCKED = 'Locked! Save the box file and remember your secret phrase.';
const PHRASE = 'paper keeps what files lose';
const MESSAGE = 'hello paper';

// The app starts in the scratch folder, where the dialog's "Print to File" writes by default.
const app = launchForFile({
  folder: 'dovro-print-',
  options: (dir) => ({ env: { HOME: dir }, cwd: dir, ready: pageReady }),
});

const run = (body, ...args) => app.session.execute(body, ...args);

function screenshot(name) {
  const dir = process.env.DOVRO_SCREENSHOT_DIR;
  if (dir) app.x('import', '-window', 'root', `${dir}/print-${name}.png`);
}

async function openPrintDialog() {
  await app.session.click('#vault-print-btn');
  return dialog(app.x, 'Print');
}

test('the print button shows the print dialog; a cancel leaves the sheet view open', async () => {
  await app.session.type(`#${PAGE.encryptMessage}`, MESSAGE);
  await app.session.type(`#${PAGE.encryptPassword}`, PHRASE);
  await app.session.click(`#${PAGE.lockPresetQuick}`);
  await app.session.click(`#${PAGE.encryptSubmit}`);
  await app.session.waitForText(`#${PAGE.encryptStatus}`, LOCKED);
  await openPrintDialog();
  screenshot('dialog');
  app.x('xdotool', 'key', 'Escape');
  await dialogGone(app.x, 'Print');
  assert.equal(await run('return Boolean(document.getElementById("print-sheet"))'), true);
  // The dialog is gone and so is its claim: the view's own Print button brings it up again.
  await app.session.click('#print-sheet .print-controls button');
  await dialog(app.x, 'Print');
  app.x('xdotool', 'key', 'Escape');
  await dialogGone(app.x, 'Print');
});

test('"Print to File" writes a PDF that holds the numbered block', async () => {
  const pdf = path.join(app.dir, 'output.pdf');
  const firstLine = await run(
    'return document.querySelector("#print-sheet .print-line").textContent.trim().replace(/\\s+/g, " ")',
  );
  await app.session.click('#print-sheet .print-controls button');
  await dialog(app.x, 'Print');
  // Without a print server the one printer is "Print to File": into the list of printers, select
  // the first, and print with the dialog's default file.
  for (const key of ['Tab', 'Home', 'Return']) app.x('xdotool', 'key', key);
  await dialogGone(app.x, 'Print');
  const text = await waitFor(
    async () => {
      if (!fs.existsSync(pdf)) return false;
      try {
        const read = execFileSync('pdftotext', ['-layout', pdf, '-'], {
          stdio: ['ignore', 'pipe', 'ignore'],
        }).toString();
        return read.includes('END VASKEL VAULT') && read;
      } catch {
        return false; // still being written
      }
    },
    60000,
    'the printed PDF',
  );
  const lines = text.split('\n').map((line) => line.trim().replace(/\s+/g, ' '));
  assert.ok(lines.includes('BEGIN VASKEL VAULT'), text.slice(0, 400));
  assert.ok(lines.includes(firstLine), `${firstLine} in:\n${text}`);
  // Printed is the sheet alone, not the window's panels behind it.
  assert.ok(!text.includes('Lock a message'), text.slice(0, 400));
});

test('the printed PDF, chosen in the open dialog, opens the vault again', async () => {
  const pdf = path.join(app.dir, 'output.pdf');
  assert.ok(fs.existsSync(pdf), 'the PDF printed above');
  await app.session.click('#print-sheet .print-controls button + button');
  await run(`document.querySelector('[data-app-tab="open"]').click();
    document.querySelector('label[for="vault-decrypt-file"]').click();`);
  await chooseInOpenDialog(app.x, pdf);
  await app.session.waitForText(`#${PAGE.decryptStatus}`, 'Loaded output.pdf. Now type the password.');
  await app.session.type(`#${PAGE.decryptPassword}`, PHRASE);
  await app.session.click(`#${PAGE.decryptSubmit}`);
  await app.session.waitForText(`#${PAGE.decryptStatus}`, 'Decrypted successfully');
  assert.equal(await run(`return document.getElementById('${PAGE.decryptResultText}').textContent`), MESSAGE);
  screenshot('reopened');
});
