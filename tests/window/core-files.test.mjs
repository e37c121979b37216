// No core file of the app or of WebKit's processes, which hold the typed message and the phrase:
// the app sets its core size limit to 0 before the toolkit starts them, and they inherit it.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { quietEnv, startXvfb, stopAll, waitFor } from './webdriver.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const binary = process.env.DOVRO_BINARY ?? path.join(root, 'build/release/src/dovro');

let display;
let dir;

before(async () => {
  display = await startXvfb();
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dovro-cores-'));
});

after(async () => {
  try {
    await stopAll();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

/**
 * Starts `argv` in `cwd` with core files allowed as far as the hard limit lets a shell allow them.
 * What it writes to stderr is kept in `stderr()`.
 */
function startWithCores(argv, cwd, env = {}) {
  const child = spawn('sh', ['-c', 'ulimit -c unlimited 2>/dev/null; exec "$@"', 'sh', ...argv], {
    cwd,
    env: { ...quietEnv, ...env, DISPLAY: display },
    stdio: ['pipe', 'ignore', 'pipe'],
  });
  let written = '';
  child.stderr.on('data', (data) => {
    written += data;
  });
  const ended = new Promise((resolve) => child.once('exit', (_, signal) => resolve(signal)));
  return { child, ended, stderr: () => written };
}

const read = (file) => {
  try {
    return fs.readFileSync(file, 'utf8');
  } catch {
    return null; // gone
  }
};

function coreLimit(pid) {
  const line = read(`/proc/${pid}/limits`)
    .split('\n')
    .find((l) => l.startsWith('Max core file size'));
  return line.split(/\s{2,}/).slice(1, 3);
}

/** The process's children as { pid: name }. */
function children(pid) {
  const found = {};
  for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
    for (const child of (read(`/proc/${pid}/task/${task}/children`) ?? '').split(' ').filter(Boolean)) {
      found[child] = (read(`/proc/${child}/comm`) ?? '').trim();
    }
  }
  return found;
}

// Whether the process has ended: it is gone, or a zombie its parent has not reaped yet.
const ended = (pid) => {
  const stat = read(`/proc/${pid}/stat`);
  return stat === null || stat.slice(stat.lastIndexOf(')') + 2).startsWith('Z');
};

const program = (pid) => {
  try {
    return fs.readlinkSync(`/proc/${pid}/exe`);
  } catch {
    return null;
  }
};

const cores = (folder) => fs.readdirSync(folder).filter((name) => name.startsWith('core'));
const pattern = fs.readFileSync('/proc/sys/kernel/core_pattern', 'utf8').trim();
// Cores land in the crashing process's working folder only when the pattern is a plain name.
const coresLandInWorkingFolder = !pattern.startsWith('|') && !pattern.includes('/');

test('an abort of the web process or a SIGQUIT of the app leaves no core where one would land', async (t) => {
  const folder = path.join(dir, 'app');
  fs.mkdirSync(folder);
  // The start-up trace tells when the page has started loading in the web process.
  const app = startWithCores([binary], folder, { DOVRO_STARTUP_TRACE: '1' });
  try {
    const webProcess = await waitFor(
      () =>
        Object.entries(children(app.child.pid)).find(([, name]) => name.startsWith('WebKitWebProces'))?.[0],
      60000,
      "WebKit's web process",
    );
    assert.deepEqual(coreLimit(app.child.pid), ['0', '0'], 'the app');
    for (const [pid, name] of Object.entries(children(app.child.pid))) {
      assert.deepEqual(coreLimit(pid), ['0', '0'], name);
    }
    assert.equal(fs.realpathSync(`/proc/${webProcess}/cwd`), fs.realpathSync(folder));

    // Not before: WebKit ends the app at once (a fatal "short read from PID socket") when the web
    // process dies before it has told the app its process id.
    await waitFor(() => /^dovro-startup\tload-committed\t/m.test(app.stderr()), 60000, 'the page to load');
    process.kill(Number(webProcess), 'SIGABRT');
    // A core is written before the process becomes a zombie.
    await waitFor(() => ended(webProcess), 60000, 'the web process to end');
    app.child.kill('SIGQUIT');
    assert.equal(await app.ended, 'SIGQUIT', app.stderr());
    assert.deepEqual(cores(folder), []);
  } finally {
    if (app.child.exitCode === null && app.child.signalCode === null) app.child.kill('SIGKILL');
  }

  // The same start for a program that allows cores, to show they would land there.
  const control = path.join(dir, 'control');
  fs.mkdirSync(control);
  const other = startWithCores(['/bin/cat'], control);
  const cat = fs.realpathSync('/bin/cat');
  await waitFor(() => program(other.child.pid) === cat, 60000, 'cat');
  const allowed = coreLimit(other.child.pid)[0] !== '0';
  other.child.kill('SIGABRT');
  assert.equal(await other.ended, 'SIGABRT');
  if (coresLandInWorkingFolder && allowed) {
    assert.equal(cores(control).length, 1, 'the control wrote its core');
  } else {
    t.diagnostic(
      `cores do not land in the working folder here (pattern ${pattern}, limit allowed: ${allowed})`,
    );
  }
});
