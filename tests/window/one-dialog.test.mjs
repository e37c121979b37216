// A page script that asks for dialog after dialog gets one on screen: the others are refused at
// once with a clear error, and once that one is dismissed Ctrl+Q quits as ever (with 80 dialogs
// stacked, it did nothing until every one of them had been dismissed).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Session, pageReady, startDriver, startXvfb, stopAll, waitFor } from './webdriver.mjs';
import { dialog, dialogGone, pressInMainWindow, xTools } from './desktop.mjs';
import { exitRecorder } from './launch.mjs';

let dir;
let app;
let session;
let x;

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dovro-dialogs-'));
  app = exitRecorder(dir);
  const display = await startXvfb();
  x = xTools(display);
  const driver = await startDriver(display, { HOME: dir });
  session = await Session.start(driver, app.binary);
  await waitFor(() => pageReady(session), 60000, 'the page to be ready');
});

after(async () => {
  try {
    app.kill();
    await stopAll();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

const TITLES = ['Save vault file', 'Open a vault'];
// The titles of the dialogs on screen, once for each.
const onScreen = () =>
  TITLES.flatMap((title) => {
    try {
      const ids = x('xdotool', 'search', '--onlyvisible', '--name', `^${title}$`).trim().split('\n');
      return ids.map(() => title);
    } catch {
      return []; // xdotool exits with 1 when nothing matches
    }
  });

test('40 saves and 40 picks at once put one dialog on screen and refuse the rest; Ctrl+Q then quits', async () => {
  await session.execute(`
    window.__refusals = [];
    const note = (call) => call.then(() => {}, (error) => window.__refusals.push(String(error.message ?? error)));
    for (let i = 0; i < 40; i++) {
      note(window.__DOVRO__.invoke('save_vault_file', { payload: { filename: 'v' + i + '.vault.json', text: '{}' } }));
      note(window.__DOVRO__.invoke('pick_vault_file', {}));
    }`);
  const refusals = await waitFor(
    async () => {
      const seen = await session.execute('return window.__refusals');
      return seen.length === 79 && seen;
    },
    60000,
    '79 refusals',
  );
  assert.deepEqual([...new Set(refusals)].sort(), [
    'open dialog refused: another dialog is already open',
    'save dialog refused: another dialog is already open',
  ]);
  // Whichever call came first has its dialog.
  const [title] = await waitFor(async () => onScreen().length > 0 && onScreen(), 60000, 'a dialog');
  await dialog(x, title);
  assert.deepEqual(onScreen(), [title], 'one dialog on screen');

  x('xdotool', 'key', 'Escape');
  await dialogGone(x, title);
  assert.deepEqual(onScreen(), []);
  await pressInMainWindow(x, 'ctrl+q');
  assert.equal(await app.exitStatus(60000), '0');
});
