// Where -o may write: only regular files are ever replaced, "-" is standard output, and an
// interrupted write leaves neither the plaintext nor a claim behind.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import {
  existsSync,
  lstatSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { test } from 'node:test';

import { CLI, cli, engine, FAST, scratch } from './support.mjs';

const files = scratch();
const PHRASE = 'correct horse battery staple';
const SMALL = ['--opslimit', String(FAST.opslimit), '--memlimit', String(FAST.memlimit)];
const vault = files.file(
  engine.fileForm(
    engine.encryptVault({ plaintext: 'the plaintext', password: PHRASE, mode: 'self', ...FAST }),
  ),
  'v.vault.json',
);
const notRegular = (path) =>
  `${path} is not a regular file (a pipe, a device or a socket): dovro-cli writes only regular files; ` +
  "use '-o -' or no -o for standard output";

test('--force replaces a regular file or a link to one, and refuses a pipe or a device untouched', () => {
  const folder = files.path('targets');
  mkdirSync(folder);
  const pipe = `${folder}/pipe`;
  execFileSync('mkfifo', [pipe]);
  const targets = [pipe];
  // Making a device node needs root; the check is the same for any kind that is not a file.
  if (process.getuid?.() === 0) {
    const device = `${folder}/null`;
    execFileSync('mknod', [device, 'c', '1', '3']);
    targets.push(device);
  }
  const linkToPipe = `${folder}/link-to-pipe`;
  symlinkSync(pipe, linkToPipe);
  targets.push(linkToPipe);
  for (const target of targets) {
    const kind = lstatSync(target).mode;
    for (const args of [
      ['open', '-o', target, '--force', vault],
      ['open', '-o', target, vault],
      ['seal', ...SMALL, '-o', target, '--force', '-'],
    ]) {
      const run = cli(args, { phrase: PHRASE, input: 'message', files });
      assert.deepEqual(
        [run.status, run.error, run.stdout.length],
        [2, notRegular(target), 0],
        args.join(' '),
      );
      assert.equal(lstatSync(target).mode, kind, `${target} is left as it was`);
    }
  }
  assert.deepEqual(
    readdirSync(folder).sort(),
    ['link-to-pipe', 'pipe', ...(targets.length > 2 ? ['null'] : [])].sort(),
  );

  // A regular file, and a link to one (the link itself is replaced, as a move does), still are.
  const file = files.file('old', 'old.txt');
  const link = files.path('link.txt');
  symlinkSync(files.file('old too', 'target.txt'), link);
  for (const target of [file, link]) {
    const run = cli(['open', '-o', target, '--force', vault], { phrase: PHRASE, files });
    assert.equal(run.status, 0, run.stderr);
    assert.equal(readFileSync(target, 'utf8'), 'the plaintext');
  }
});

test('-o - writes to standard output, for open and seal', () => {
  const opened = cli(['open', '-o', '-', vault], { phrase: PHRASE, files });
  assert.equal(opened.status, 0, opened.stderr);
  assert.equal(opened.stdout.toString('utf8'), 'the plaintext');
  assert.equal(existsSync('-'), false);
  const sealed = cli(['seal', ...SMALL, '-o', '-', '--force', '-'], { phrase: PHRASE, input: 'hi', files });
  assert.equal(sealed.status, 0, sealed.stderr);
  const record = JSON.parse(sealed.stdout.toString('utf8'));
  assert.equal(engine.decryptVault({ vault: record, password: PHRASE }), 'hi');
});

test('SIGINT, SIGTERM or SIGHUP while -o is written removes the temporary file and ends by the signal', async () => {
  // A preloaded stand-in holds the write once the temporary file is complete and says which
  // file it holds; the signal comes only after that.
  const shim = files.path('hold_write.so');
  execFileSync('cc', ['-shared', '-fPIC', '-o', shim, new URL('./hold_write.c', import.meta.url).pathname]);
  const phraseFile = files.file(PHRASE);
  for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
    for (const force of [false, true]) {
      const folder = files.path(`held-${signal}-${force}`);
      mkdirSync(folder);
      const target = `${folder}/message.txt`;
      if (force) writeFileSync(target, 'old contents');
      const args = ['open', '--phrase-file', phraseFile, '-o', target, ...(force ? ['--force'] : []), vault];
      const run = await heldThenSignalled(args, { LD_PRELOAD: shim }, signal);
      assert.match(run.held, /\/\.dovro-cli-[A-Za-z0-9]{6}$/, run.stderr);
      assert.equal(run.text, 'the plaintext', 'it was held complete');
      assert.equal(run.signal, signal, `${signal}: ${run.stderr}`);
      assert.deepEqual(
        readdirSync(folder),
        force ? ['message.txt'] : [],
        `${signal}: nothing of the write is left`,
      );
      if (force) assert.equal(readFileSync(target, 'utf8'), 'old contents');
    }
  }
});

/**
 * Runs the tool until the stand-in reports the held file, reads that file, sends `signal`, and
 * resolves once the tool has ended. A hang guard far above any honest run names what never came.
 */
function heldThenSignalled(args, env, signal) {
  return new Promise((resolve, reject) => {
    const child = spawn(CLI, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
    let stderr = '';
    let held = null;
    const guard = setTimeout(() => {
      child.kill('SIGKILL');
      reject(
        new Error(`the tool never ${held ? 'ended after the signal' : 'reported a held write'}: ${stderr}`),
      );
    }, 120000);
    child.stderr.on('data', (d) => {
      stderr += d;
      const line = /^held (.*)$/m.exec(stderr);
      if (line && held === null) {
        held = line[1];
        // Read while it is held, before the signal may remove it.
        held = { path: held, text: readFileSync(held, 'utf8') };
        child.kill(signal);
      }
    });
    child.on('close', (status, endedBy) => {
      clearTimeout(guard);
      resolve({ status, signal: endedBy, stderr, held: held?.path ?? '', text: held?.text });
    });
  });
}
