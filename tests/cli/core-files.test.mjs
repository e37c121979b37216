// A phrase or a message in the tool's memory never reaches a core file or another process: the
// tool sets its core size limit to 0 and makes itself undumpable before it reads anything.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, readlinkSync, realpathSync, statSync } from 'node:fs';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { CLI, scratch } from './support.mjs';

const files = scratch();
// The phrase from descriptor 3, the message from standard input: it waits for either.
const TOOL = [CLI, 'seal', '--phrase-fd', '3', '--allow-weak', '-'];

/**
 * Starts `argv` in `cwd` with core files allowed as far as the hard limit lets a shell allow
 * them, its standard input and descriptor 3 pipes that stay open, and resolves once it waits in
 * a read of one of them: by then the program is past its start-up. `ended` resolves with the
 * ending signal.
 */
async function blockedOnInput(argv, cwd, prefix = []) {
  const child = spawn('sh', ['-c', 'ulimit -c unlimited 2>/dev/null; exec "$@"', 'sh', ...prefix, ...argv], {
    cwd,
    stdio: ['pipe', 'ignore', 'ignore', 'pipe'],
  });
  const ended = new Promise((resolve) => child.on('exit', (_, signal) => resolve(signal)));
  const program = realpathSync(argv[0]);
  // A hang guard far above any honest start, not a timing assumption: each step waits for an event.
  for (let tries = 0; tries < 3000; tries++) {
    try {
      const syscall = readFileSync(`/proc/${child.pid}/syscall`, 'utf8').split(' ');
      // read(2) is call 0 on x86-64, 63 on arm64; its first argument the descriptor.
      const reading = ['0', '63'].includes(syscall[0]) && ['0x0', '0x3'].includes(syscall[1]);
      if (readlinkSync(`/proc/${child.pid}/exe`) === program && reading) return { child, ended };
    } catch {
      // Not there yet, or already gone (the wait below says so).
    }
    await sleep(20);
  }
  child.kill('SIGKILL');
  throw new Error(`${argv[0]} never waited for its input`);
}

function coreLimit(pid) {
  const line = readFileSync(`/proc/${pid}/limits`, 'utf8')
    .split('\n')
    .find((l) => l.startsWith('Max core file size'));
  return line.split(/\s{2,}/).slice(1, 3);
}

const cores = (folder) => readdirSync(folder).filter((name) => name.startsWith('core'));

// Whether this system writes a crashing process's core into its working folder: a plain file
// name as the pattern (a pipe to a crash collector, or a path, sends it elsewhere).
const pattern = readFileSync('/proc/sys/kernel/core_pattern', 'utf8').trim();
const coresLandInWorkingFolder = !pattern.startsWith('|') && !pattern.includes('/');

test('SIGQUIT or SIGABRT while a phrase is awaited writes no core, where another program would write one', async (t) => {
  for (const signal of ['SIGQUIT', 'SIGABRT']) {
    const folder = files.path(`cores-${signal}`);
    mkdirSync(folder);
    const control = files.path(`control-${signal}`);
    mkdirSync(control);

    const tool = await blockedOnInput(TOOL, folder);
    assert.deepEqual(coreLimit(tool.child.pid), ['0', '0'], 'no core, and no way to raise the limit again');
    tool.child.kill(signal);
    assert.equal(await tool.ended, signal);
    assert.deepEqual(cores(folder), [], signal);

    // The same start for a program that allows cores, to show they would land here.
    const other = await blockedOnInput(['/bin/cat'], control);
    const allowed = coreLimit(other.child.pid)[0] !== '0';
    other.child.kill(signal);
    assert.equal(await other.ended, signal);
    if (coresLandInWorkingFolder && allowed) {
      assert.equal(cores(control).length, 1, `${signal}: the control wrote its core`);
    } else {
      t.diagnostic(
        `cores do not land in the working folder here (pattern ${pattern}, limit allowed: ${allowed})`,
      );
    }
  }
});

test('the running tool is not dumpable: the files of its /proc entry belong to root, not to its user', async (t) => {
  if (process.getuid() !== 0) return t.skip('needs root, to start the tool as another user');
  if (spawnSync('setpriv', ['--version']).status !== 0) return t.skip('no setpriv here');
  const folder = files.path('undumpable');
  mkdirSync(folder, { mode: 0o777 });
  const asNobody = ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups'];
  // The kernel hands the /proc files of a process that is not dumpable to root, so other processes of its user can
  // neither attach to it nor read its memory; a dumpable one (cat) stays its user's.
  const owner = async (argv) => {
    const run = await blockedOnInput(argv, folder, asNobody);
    const uid = statSync(`/proc/${run.child.pid}/status`).uid;
    run.child.kill('SIGTERM');
    await run.ended;
    return uid;
  };
  assert.equal(await owner(['/bin/cat']), 65534);
  assert.equal(await owner(TOOL), 0);
});
