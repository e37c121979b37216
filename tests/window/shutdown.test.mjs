// Quitting while copies are still on their way to the clipboard: the app must end, with status
// 0, every time. Copies used to leave worker threads waiting for the main thread after its event
// loop had ended, and the process then hung in its shutdown.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Session, pageLoaded, startDriver, startXvfb, stopAll, waitFor } from './webdriver.mjs';
import { pressInMainWindow, xTools } from './desktop.mjs';
import { exitRecorder } from './launch.mjs';

const ROUNDS = 3; // per way of quitting
// Long enough for any sound shutdown on a loaded machine; a hang never ends.
const EXIT_DEADLINE_MS = 10000;

let dir;
let app;
let driver;
let x;

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dovro-quit-'));
  app = exitRecorder(dir);
  const display = await startXvfb();
  x = xTools(display);
  driver = await startDriver(display);
});

after(async () => {
  try {
    await stopAll();
  } finally {
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
  }
});

const ways = {
  'Ctrl+Q': () => pressInMainWindow(x, 'ctrl+q'),
  'Ctrl+W': () => pressInMainWindow(x, 'ctrl+w'),
  // The driver's answer may never come once the app is gone; the exit is what counts.
  'closing the window': async (session) => {
    session.closeWindow().catch(() => {});
  },
};

// Starts the app, keeps copies flowing, quits, and returns the exit status and how long it took.
async function quitDuringCopies(quit) {
  app.reset();
  const session = await Session.start(driver, app.binary);
  await waitFor(() => pageLoaded(session), 60000, 'the page');
  await session.execute(`
    window.__copies = 0;
    window.__pending = 0;
    // Copies keep flowing with a few always in flight, without starving the event loop.
    setInterval(() => {
      if (window.__pending > 20) return;
      for (let i = 0; i < 5; i++) {
        window.__pending++;
        window.__DOVRO__.invoke('copy_to_clipboard', { text: 'ZMT-VAULT-V2.burst' + i }).then(
          () => { window.__pending--; window.__copies++; }, () => { window.__pending--; });
      }
    }, 2);`);
  // Quit only once copies are really going through, with some of them still in flight.
  await waitFor(
    async () => session.execute('return window.__copies > 50 && window.__pending > 0'),
    20000,
    'copies, with some in flight',
  );
  const started = Date.now();
  await quit(session);
  let status;
  try {
    status = await app.exitStatus(EXIT_DEADLINE_MS);
  } catch {
    status = 'still running';
    app.kill();
  }
  const elapsed = Date.now() - started;
  await session.end().catch(() => {});
  return { status, elapsed };
}

for (const [way, quit] of Object.entries(ways)) {
  test(`${way} during a burst of copies ends the app with status 0, every time`, async () => {
    for (let round = 1; round <= ROUNDS; round++) {
      const { status, elapsed } = await quitDuringCopies(quit);
      assert.equal(status, '0', `round ${round}: the app ended with ${status} after ${elapsed} ms`);
    }
  });
}
