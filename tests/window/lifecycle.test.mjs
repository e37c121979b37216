// The shipped binary itself (no WebDriver): how it ends, normally and when it cannot start.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { quietEnv, startXvfb, stopAll } from './webdriver.mjs';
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
      new Promise((_, reject) => setTimeout(() => reject(new Error('app did not end')), 15000)),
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

test('without a display the app reports the failure and aborts', async () => {
  const env = { ...quietEnv };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const result = await run(env).ended;
  assert.equal(result.signal, 'SIGABRT');
  assert.match(result.stderr, /^error while running DOVRO: cannot open display/m);
});
