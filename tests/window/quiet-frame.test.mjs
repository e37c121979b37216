// The app as an X client under a window manager that frames its window late, once the window has
// had its last configure event (quiet_frame_wm.c, compiled by the test: a 40-pixel title bar and
// 10-pixel borders), on a 1366x768 screen: the window learns of its frame only by the manager's
// WM_STATE and its map, and still shrinks until all of its frame is on the screen. weston's window
// manager frames late now and then; tests/window/frame.test.mjs runs the app under the real one.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  AUTOMATION_BINARY,
  Session,
  pageReady,
  startDriver,
  startXvfb,
  stopAll,
  waitFor,
} from './webdriver.mjs';
import { buildHelper, frameOf, mainWindow, placeOf, xTools } from './desktop.mjs';

const SCREEN = { width: 1366, height: 768 };

let dir;
let display;
let manager;
let session;
let said = '';

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dovro-quiet-frame-'));
  fs.mkdirSync(path.join(dir, 'home'));
  const binary = buildHelper(dir, 'quiet_frame_wm', 'x11');
  display = await startXvfb(`${SCREEN.width}x${SCREEN.height}x24`);
  manager = spawn(binary, [], {
    env: { ...process.env, DISPLAY: display },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  manager.stdout.on('data', (chunk) => {
    said += chunk;
  });
  await waitFor(
    async () => said.includes('ready\n') || manager.exitCode !== null,
    undefined,
    'the window manager',
  );
  assert.equal(manager.exitCode, null, 'the window manager runs');
  const driver = await startDriver(display, { HOME: path.join(dir, 'home') });
  session = await Session.start(driver, AUTOMATION_BINARY);
});

after(async () => {
  try {
    await session?.end().catch(() => {});
    manager?.kill();
    await stopAll();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a window framed after its last configure event shrinks until its whole frame is on the screen', async () => {
  await waitFor(() => pageReady(session), undefined, 'the page to be ready');
  const x = xTools(display);
  const id = await waitFor(async () => mainWindow(x), undefined, 'the window');
  assert.equal(placeOf(x, id).height, SCREEN.height, 'the window fills the screen before it is framed');
  manager.stdin.write('frame\n');
  await waitFor(async () => said.includes('framed\n'), undefined, 'the window manager to frame the window');
  const frame = frameOf(x, id);
  assert.notEqual(frame, id, 'the window manager has framed the window');
  const place = () => ({ window: placeOf(x, id), frame: placeOf(x, frame) });
  const seen = await waitFor(
    async () => {
      const now = place();
      return now.frame.top >= 0 && now.frame.top + now.frame.height <= SCREEN.height ? now : null;
    },
    undefined,
    `the frame to fit the screen (${JSON.stringify(place())})`,
  );
  // Shrunk by just the frame: the title bar and the bottom border.
  assert.equal(seen.window.height, SCREEN.height - 50, JSON.stringify(seen));
  assert.ok(seen.frame.left >= 0 && seen.frame.left + seen.frame.width <= SCREEN.width, JSON.stringify(seen));
});
