// What the two result panels give a person in the real window: the generated phrase shown once
// after its seal and a masked field for the next one, saves named on the status line (and a
// cancelled dialog saying nothing new), "Copy message" onto the X clipboard, and a shown message
// that goes away once the vault text changes. The cases run in order on one launch.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { pageReady, waitFor } from './webdriver.mjs';
import { dialog, dialogGone } from './desktop.mjs';
import { launchForFile } from './launch.mjs';
import { PAGE } from '../support/page.mjs';

const LOCKED = 'Locked! Save the box file and remember your secret phrase.';
const MESSAGE = 'Käse at nine, <b>door</b> B\nsecond line';

let downloads;
let phrase; // the generated phrase of the seal below
let vaultText; // the file form of that seal

const app = launchForFile({
  folder: 'dovro-results-',
  prepare: (home) => {
    downloads = path.join(home, 'Downloads');
    fs.mkdirSync(downloads);
  },
  options: (home) => ({ env: { HOME: home }, ready: pageReady }),
});

const run = (body, ...args) => app.session.execute(body, ...args);
const shown = (id) =>
  run('return !document.getElementById(arguments[0]).classList.contains("vault-hidden")', id);
const status = (id) => app.session.text(`#${id}`);

function screenshot(name) {
  const dir = process.env.DOVRO_SCREENSHOT_DIR;
  if (dir) app.x('import', '-window', 'root', `${dir}/results-${name}.png`);
}

// Saves through a result button, answering the dialog with Return (save) or Escape (cancel).
async function save(button, key) {
  await app.session.click(button);
  const title = button === `#${PAGE.recoveryBtn}` ? 'Save recovery sheet' : 'Save vault file';
  await dialog(app.x, title);
  app.x('xdotool', 'key', key);
  await dialogGone(app.x, title);
}

test('a generated phrase is shown after its seal, with a control to hide it; the field is masked', async () => {
  await app.session.type(`#${PAGE.encryptMessage}`, MESSAGE);
  await app.session.click(`#${PAGE.pwGenerate}`);
  phrase = await run(`return document.getElementById("${PAGE.encryptPassword}").value`);
  await app.session.click(`#${PAGE.lockPresetQuick}`);
  await app.session.click(`#${PAGE.encryptSubmit}`);
  await app.session.waitForText(`#${PAGE.encryptStatus}`, LOCKED);
  vaultText = await app.session.text(`#${PAGE.encryptResultJson}`);

  assert.equal(await shown(PAGE.encryptResultPhrase), true);
  assert.equal(await app.session.text(`#${PAGE.encryptResultPhraseText}`), phrase);
  const field = await run(`
    const field = document.getElementById('${PAGE.encryptPassword}');
    const toggle = document.querySelector('[data-vault-reveal-target="${PAGE.encryptPassword}"]');
    return [field.value, field.type, toggle.textContent];`);
  assert.deepEqual(field, ['', 'password', 'Show']);
  await run(`document.getElementById("${PAGE.encryptResultPhrase}").scrollIntoView()`);
  screenshot('phrase-shown');
});

test('a save names the file it wrote; a cancelled dialog says nothing new', async () => {
  assert.ok(vaultText, 'needs the seal above');
  for (const [button, kind, ending] of [
    [`#${PAGE.downloadBtn}`, 'vault file', '.vault.json'],
    [`#${PAGE.recoveryBtn}`, 'recovery sheet', '.txt'],
  ]) {
    const before = new Set(fs.readdirSync(downloads));
    await save(button, 'Return');
    const text = await waitFor(
      async () => {
        const now = await status(PAGE.encryptStatus);
        return now.startsWith('Saved ') && now;
      },
      20000,
      `the status after saving the ${kind}`,
    );
    const written = fs.readdirSync(downloads).filter((name) => !before.has(name) && !name.startsWith('.'));
    assert.equal(written.length, 1, written.join(', '));
    assert.ok(written[0].endsWith(ending), written[0]);
    assert.equal(text, `Saved ${kind} ${written[0]}`);
    // Said where the person looks: the line is scrolled into view along with the buttons.
    const inView = await run(
      `const band = document.querySelector('.app-panel-wrap').getBoundingClientRect();
       return ['${PAGE.encryptStatus}', arguments[0].slice(1)].map((id) => {
         const r = document.getElementById(id).getBoundingClientRect();
         // Within a pixel: the scroll lands on whole pixels, the layout on fractions.
         return r.top >= band.top - 1 && r.bottom <= band.bottom + 1 ? true : [r.top, r.bottom, band.top, band.bottom];
       });`,
      button,
    );
    assert.deepEqual(inView, [true, true], `the status and ${button} are on screen`);
    // The phrase shown on screen is never part of what is saved.
    assert.ok(!fs.readFileSync(path.join(downloads, written[0]), 'utf8').includes(phrase));
  }
  screenshot('saved');

  await run(`
    const line = document.getElementById('${PAGE.encryptStatus}');
    window.__statusLog = [];
    new MutationObserver(() => window.__statusLog.push(line.textContent))
      .observe(line, { childList: true, characterData: true, subtree: true });`);
  await save(`#${PAGE.downloadBtn}`, 'Escape');
  // The cancel's answer may arrive after the dialog has gone; a copy made afterwards is answered
  // later still, so anything the cancel wrote would be in the log before the copy's text.
  await app.session.click(`#${PAGE.copyBtn}`);
  await app.session.waitForText(`#${PAGE.encryptStatus}`, 'Copied vault text to clipboard');
  assert.deepEqual(await run('return window.__statusLog'), ['Copied vault text to clipboard']);

  // The phrase's button is a toggle until the next seal.
  await app.session.click(`#${PAGE.encryptResultPhraseHide}`);
  assert.equal(await app.session.text(`#${PAGE.encryptResultPhraseText}`), '(hidden)');
  assert.equal(await app.session.text(`#${PAGE.encryptResultPhraseHide}`), 'Show phrase');
  // Two frames, so the picture shows the page after the click.
  await run('return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');
  screenshot('phrase-hidden');
  await app.session.click(`#${PAGE.encryptResultPhraseHide}`);
  assert.equal(await app.session.text(`#${PAGE.encryptResultPhraseText}`), phrase);
  assert.equal(await app.session.text(`#${PAGE.encryptResultPhraseHide}`), 'Hide phrase');
});

test('"Copy message" puts the opened message on the X clipboard', async () => {
  assert.ok(vaultText, 'needs the seal above');
  await app.session.click(`#${PAGE.tabOpen}`);
  await run(
    `const box = document.getElementById('${PAGE.decryptInput}');
     box.value = arguments[0];
     box.dispatchEvent(new Event('input', { bubbles: true }));`,
    vaultText,
  );
  await app.session.type(`#${PAGE.decryptPassword}`, phrase);
  await app.session.click(`#${PAGE.decryptSubmit}`);
  await app.session.waitForText(`#${PAGE.decryptStatus}`, 'Decrypted successfully');
  await app.session.click(`#${PAGE.decryptCopyBtn}`);
  await app.session.waitForText(`#${PAGE.decryptStatus}`, 'Copied; the clipboard is cleared in 30 s');
  assert.equal(app.x('xclip', '-selection', 'clipboard', '-o'), MESSAGE);
  // Marked secret for clipboard managers, as password managers mark theirs.
  const targets = app.x('xclip', '-selection', 'clipboard', '-t', 'TARGETS', '-o').split('\n');
  assert.ok(targets.includes('x-kde-passwordManagerHint'), targets.join(' '));
  assert.ok(targets.includes('UTF8_STRING'), targets.join(' '));
  assert.equal(app.x('xclip', '-selection', 'clipboard', '-t', 'x-kde-passwordManagerHint', '-o'), 'secret');
  screenshot('message-copied');
});

test('typing into the vault text box takes the shown message away; a failed open shows none', async () => {
  assert.equal(await shown(PAGE.decryptResult), true, 'needs the open above');
  await app.session.type(`#${PAGE.decryptInput}`, 'x');
  assert.equal(await shown(PAGE.decryptResult), false);
  assert.equal(await app.session.text(`#${PAGE.decryptResultText}`), '');
  await app.session.type(`#${PAGE.decryptPassword}`, phrase);
  await app.session.click(`#${PAGE.decryptSubmit}`);
  await waitFor(
    () => run(`return document.getElementById("${PAGE.decryptStatus}").classList.contains("app-status-err")`),
    20000,
    'the failed open',
  );
  assert.equal(await shown(PAGE.decryptResult), false);
  screenshot('stale-cleared');
});
