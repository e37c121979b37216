// Quitting while copies are still on their way to the clipboard: the app must end, with status
// 0, every time. Copies used to leave worker threads waiting for the main thread after its event
// loop had ended, and the process then hung in its shutdown.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { AUTOMATION_BINARY, Session, startDriver, startXvfb, stopAll, waitFor } from './webdriver.mjs';
import { mainWindow, xTools } from './desktop.mjs';

const ROUNDS = 3; // per way of quitting
// Long enough for any sound shutdown on a loaded machine; a hang never ends.
const EXIT_DEADLINE_MS = 10000;

let dir;
let driver;
let x;

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dovro-quit-'));
  // WebDriver starts the app itself, so a wrapper records how the app ended.
  const wrapper = path.join(dir, 'app.sh');
  fs.writeFileSync(
    wrapper,
    '#!/bin/sh\n"$QUIT_TEST_APP" "$@" &\necho $! > "$QUIT_TEST_STATUS.pid"\nwait $!\necho $? > "$QUIT_TEST_STATUS"\n',
  );
  fs.chmodSync(wrapper, 0o755);
  const display = await startXvfb();
  x = xTools(display);
  driver = await startDriver(display, {
    QUIT_TEST_APP: AUTOMATION_BINARY,
    QUIT_TEST_STATUS: path.join(dir, 'status'),
  });
});

after(async () => {
  try {
    await stopAll();
  } finally {
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
  }
});

const windowId = () => mainWindow(x);

const ways = {
  'Ctrl+Q': async () => {
    x('xdotool', 'mousemove', '--window', await waitFor(windowId, 20000, 'the window'), '500', '400');
    x('xdotool', 'key', 'ctrl+q');
  },
  'Ctrl+W': async () => {
    x('xdotool', 'mousemove', '--window', await waitFor(windowId, 20000, 'the window'), '500', '400');
    x('xdotool', 'key', 'ctrl+w');
  },
  // The driver's answer may never come once the app is gone; the exit is what counts.
  'closing the window': async (session) => {
    session.closeWindow().catch(() => {});
  },
};

// Starts the app, keeps copies flowing, quits, and returns the exit status and how long it took.
async function quitDuringCopies(quit) {
  const statusFile = path.join(dir, 'status');
  fs.rmSync(statusFile, { force: true });
  fs.rmSync(`${statusFile}.pid`, { force: true });
  const wrapper = path.join(dir, 'app.sh');
  const session = await Session.start(driver, wrapper);
  await waitFor(
    async () => (await session.execute('return document.readyState')) === 'complete',
    60000,
    'the page',
  );
  await session.execute(`
    window.__copies = 0;
    window.__pending = 0;
    // Copies keep flowing with a few always in flight, without starving the event loop.
    setInterval(() => {
      if (window.__pending > 20) return;
      for (let i = 0; i < 5; i++) {
        window.__pending++;
        navigator.clipboard.writeText('ZMT-VAULT-V2.burst' + i).then(
          () => { window.__pending--; window.__copies++; }, () => { window.__pending--; });
      }
    }, 2);`);
  // Quit only once copies are really going through.
  await waitFor(async () => (await session.execute('return window.__copies')) > 50, 20000, 'copies');
  await sleep(100);
  const started = Date.now();
  await quit(session);
  let status;
  try {
    await waitFor(
      () => fs.existsSync(statusFile) && fs.readFileSync(statusFile, 'utf8').trim(),
      EXIT_DEADLINE_MS,
      'the app to end',
    );
    status = fs.readFileSync(statusFile, 'utf8').trim();
  } catch {
    status = 'still running';
    // Only the app this test started, by the id its wrapper wrote down.
    const pid = Number(fs.readFileSync(`${statusFile}.pid`, 'utf8'));
    if (pid > 0) process.kill(pid, 'SIGKILL');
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
