// A vault text too long to show in the box (over 1 MiB), in the real window: picked in the open
// dialog, dropped from another program, pasted from the X clipboard and named on the command line,
// it is kept aside with its summary in the box, and "Open it" opens it.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import sodium from 'libsodium-wrappers-sumo';
import { chooseInOpenDialog, dialogGone, xTools } from './desktop.mjs';
import { buildDragSource, dragFile, offerOnClipboard, paddedSheet, pasteIntoBox } from './large-input.mjs';
import { closeApp, openApp, pageReady, waitFor } from './webdriver.mjs';
import { PAGE } from '../support/page.mjs';

const PHRASE = 'window phrase for a long sheet';
const MESSAGE = 'opened from a sheet too long to show';
const SIZE = 1.5 * 1024 * 1024;

await sodium.ready;
globalThis.sodium = sodium;
const engine = await import('../../ui/engine/index.js');
const SHEET = paddedSheet(engine, { message: MESSAGE, phrase: PHRASE, size: SIZE });

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dovro-large-input-'));
after(() => fs.rmSync(dir, { recursive: true, force: true }));
const dragSource = buildDragSource(dir);
const sheetFile = path.join(dir, 'long-sheet.txt');
fs.writeFileSync(sheetFile, SHEET);

/** Runs `use(app)` on an app of its own (started with `args`), on the Open panel. */
async function withApp(use, args = []) {
  const app = {};
  try {
    ({ display: app.display, session: app.session } = await openApp({
      env: { HOME: dir },
      args,
      ready: pageReady,
    }));
    app.x = xTools(app.display);
    await app.session.click('[data-app-tab="open"]');
    await use(app);
  } finally {
    await closeApp(app.session);
  }
}

const SCREENSHOTS = new URL('../../build/screenshots/', import.meta.url).pathname;

const panel = (session) =>
  session.execute(`
    const input = document.getElementById('${PAGE.decryptInput}');
    return {
      box: input.value.length > 200 ? input.value.length + ' units' : input.value,
      readOnly: input.readOnly,
      status: document.getElementById('${PAGE.decryptStatus}').textContent };`);

/** Waits for the status to say what was loaded, checks the box, opens it and checks the message. */
async function loadedAndOpened(session, { summary, status }) {
  await session.waitForText(`#${PAGE.decryptStatus}`, status);
  assert.deepEqual(await panel(session), { box: summary, readOnly: true, status });
  await session.type(`#${PAGE.decryptPassword}`, PHRASE);
  await session.click(`#${PAGE.decryptSubmit}`);
  await session.waitForText(`#${PAGE.decryptStatus}`, 'Decrypted successfully');
  assert.equal(await session.text(`#${PAGE.decryptResultText}`), MESSAGE);
}

test('a long sheet picked in the open dialog is kept aside, summed up in the box, and opens', () =>
  withApp(async (app) => {
    await app.session.click(`label[for="${PAGE.decryptFile}"]`);
    await chooseInOpenDialog(app.x, sheetFile);
    await dialogGone(app.x, 'Open a vault');
    await loadedAndOpened(app.session, {
      summary: 'long-sheet.txt, 1.5 MiB, loaded',
      status: 'Loaded long-sheet.txt. Now type the password.',
    });
    fs.mkdirSync(SCREENSHOTS, { recursive: true });
    app.x('import', '-window', 'root', path.join(SCREENSHOTS, 'large-input-picked-opened.png'));
  }));

test('a long sheet dropped from another program is kept aside and opens', () =>
  withApp(async (app) => {
    await dragFile(app, dragSource, sheetFile, `#${PAGE.decryptDropzone}`);
    await loadedAndOpened(app.session, {
      summary: 'long-sheet.txt, 1.5 MiB, loaded',
      status: 'Loaded long-sheet.txt. Now type the password.',
    });
  }));

test('a long sheet pasted from the clipboard is kept aside and opens; Delete empties the box', () =>
  withApp(async (app) => {
    const stop = await offerOnClipboard(app.display, sheetFile);
    try {
      await pasteIntoBox(app);
      await loadedAndOpened(app.session, {
        summary: 'Pasted text, 1.5 MiB, loaded',
        status: 'Loaded the pasted text. Now type the password.',
      });
    } finally {
      stop();
    }
    app.x('import', '-window', 'root', path.join(SCREENSHOTS, 'large-input-pasted-opened.png'));
    await app.session.click(`#${PAGE.decryptInput}`);
    await app.session.post(`/actions`, {
      actions: [
        {
          type: 'key',
          id: 'keys',
          actions: [
            { type: 'keyDown', value: '\uE017' },
            { type: 'keyUp', value: '\uE017' },
          ],
        },
      ],
    });
    await waitFor(async () => (await panel(app.session)).box === '', 60000, 'Delete to empty the box');
    assert.equal((await panel(app.session)).readOnly, false);
    assert.equal(
      await app.session.execute(
        `return document.getElementById('${PAGE.decryptResult}').classList.contains('vault-hidden')`,
      ),
      true,
      'the opened message goes with the text it came from',
    );
  }));

test('`dovro FILE` with a long sheet starts with it kept aside, and it opens', () =>
  withApp(
    (app) =>
      loadedAndOpened(app.session, {
        summary: 'long-sheet.txt, 1.5 MiB, loaded',
        status: 'Loaded long-sheet.txt. Now type the password.',
      }),
    [sheetFile],
  ));
