// The app as an X client under a window manager that draws its frame (weston's own, for X clients
// through Xwayland) on a 1366x768 screen: the frame's size is known only once the window is
// managed, and then the window shrinks and moves so that all of it, frame included, is on the
// screen, with the footer and both main buttons in view; the save dialog fits with its frame too.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { AUTOMATION_BINARY, Session, pageReady, startDriver, stopAll, waitFor } from './webdriver.mjs';
import { dialog, dialogGone, frameOf, mainWindow, placeOf, xTools } from './desktop.mjs';
import { assertMainButtonsShow } from './main-buttons.mjs';
import { startWeston, stopWeston } from './wayland.mjs';

const SCREEN = { width: 1366, height: 768 };
const SCREENSHOTS = new URL('../../build/screenshots/', import.meta.url).pathname;

let dir;
let weston;
let session;

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dovro-frame-'));
  fs.mkdirSync(path.join(dir, 'home'));
  weston = await startWeston(dir, { ...SCREEN, xwayland: true });
  const driver = await startDriver(weston.xDisplay, { HOME: path.join(dir, 'home') });
  session = await Session.start(driver, AUTOMATION_BINARY);
});

after(async () => {
  try {
    await session?.end().catch(() => {});
    await stopWeston();
    await stopAll();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

const inside = (box) =>
  box.left >= 0 &&
  box.top >= 0 &&
  box.left + box.width <= SCREEN.width &&
  box.top + box.height <= SCREEN.height;

test('under a window manager the whole frame fits the screen, and both main buttons show', async () => {
  await waitFor(() => pageReady(session), undefined, 'the page to be ready');
  const x = xTools(weston.xDisplay);
  const id = await waitFor(async () => mainWindow(x), undefined, 'the window');
  const frame = frameOf(x, id);
  assert.notEqual(frame, id, 'the window manager has framed the window');
  // The window shrinks once it learns of the frame, which comes after it was first shown.
  const seen = await waitFor(
    async () => {
      const place = { window: placeOf(x, id), frame: placeOf(x, frame) };
      return inside(place.frame) ? place : null;
    },
    undefined,
    `the frame to fit the screen (${JSON.stringify({ window: placeOf(x, id), frame: placeOf(x, frame) })})`,
  );
  assert.ok(seen.window.top > seen.frame.top, `a title bar above the window: ${JSON.stringify(seen)}`);

  fs.mkdirSync(SCREENSHOTS, { recursive: true });
  xTools(weston.display)('import', '-window', 'root', path.join(SCREENSHOTS, 'frame-1366x768.png'));
  await assertMainButtonsShow(session);
});

test('the save dialog and its frame fit the screen', async () => {
  await session.click('#app-tab-lock');
  await session.type('#vault-encrypt-message', 'framed');
  await session.type('#vault-encrypt-password', 'correct horse battery staple');
  for (const css of ['#vault-lock-preset-quick', '#vault-encrypt-submit']) {
    // The window is short: its main button stays at the panel's foot, over what the driver would
    // scroll to the bottom edge.
    await session.execute("document.querySelector(arguments[0]).scrollIntoView({ block: 'center' })", css);
    await session.click(css);
  }
  await session.waitForText(
    '#vault-encrypt-status',
    'Locked! Save the box file and remember your secret phrase.',
  );
  await session.execute("document.getElementById('vault-download-btn').scrollIntoView({ block: 'center' })");
  await session.click('#vault-download-btn');
  const x = xTools(weston.xDisplay);
  const id = await dialog(x, 'Save vault file');
  const frame = frameOf(x, id);
  assert.notEqual(frame, id, 'the window manager has framed the dialog');
  await waitFor(
    async () => inside(placeOf(x, frame)),
    undefined,
    `the dialog's frame to fit the screen (${JSON.stringify(placeOf(x, frame))})`,
  );
  xTools(weston.display)('import', '-window', 'root', path.join(SCREENSHOTS, 'frame-save-dialog.png'));
  x('xdotool', 'key', 'Escape');
  await dialogGone(x, 'Save vault file');
});
