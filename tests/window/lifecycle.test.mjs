// The shipped binary itself (no WebDriver): how it ends, normally and when it cannot start.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { quietEnv, startXvfb, stopAll } from './webdriver.mjs';
import { HANG_GUARD_MS } from '../support/hang-guard.mjs';
import { pressInMainWindow, xTools } from './desktop.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const binary = process.env.DOVRO_BINARY ?? path.join(root, 'build/release/src/dovro');

let display;
let x;

before(async () => {
  display = await startXvfb();
  x = xTools(display);
});

after(stopAll);

function run(env) {
  const app = spawn(binary, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  app.stderr.on('data', (chunk) => (stderr += chunk));
  const ended = new Promise((resolve) =>
    app.once('exit', (code, signal) => resolve({ code, signal, stderr })),
  );
  return { app, ended };
}

// Starts the app, waits for its window, presses the keys, and returns how the process ended.
async function pressAndWait(keys) {
  const { app, ended } = run({ ...quietEnv, DISPLAY: display });
  try {
    await pressInMainWindow(x, keys);
    return await Promise.race([
      ended,
      new Promise((_, reject) => setTimeout(() => reject(new Error('app did not end')), HANG_GUARD_MS)),
    ]);
  } finally {
    if (app.exitCode === null && app.signalCode === null) app.kill('SIGKILL');
  }
}

test('Quit DOVRO (Ctrl+Q) ends the app with status 0', async () => {
  const result = await pressAndWait('ctrl+q');
  assert.deepEqual([result.code, result.signal], [0, null], result.stderr);
});

test('Close Window (Ctrl+W) closes the last window and ends the app with status 0', async () => {
  const result = await pressAndWait('ctrl+w');
  assert.deepEqual([result.code, result.signal], [0, null], result.stderr);
});

test('without a display the app says so in one line and exits with status 1', async () => {
  const env = { ...quietEnv };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const unset = await run(env).ended;
  assert.deepEqual([unset.code, unset.signal], [1, null], unset.stderr);
  assert.equal(
    unset.stderr,
    'dovro: cannot open the display (none is named by DISPLAY): is a graphical session running?\n',
  );
  // A display that is named but not there (no X server listens on :4242) names it.
  const absent = await run({ ...env, DISPLAY: ':4242' }).ended;
  assert.deepEqual([absent.code, absent.signal], [1, null], absent.stderr);
  assert.equal(absent.stderr, 'dovro: cannot open the display :4242: is a graphical session running?\n');
});
