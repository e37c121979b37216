// Where -o may write: only regular files are ever replaced, "-" is standard output, and an
// interrupted write leaves neither the plaintext nor a claim behind.
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import {
  existsSync,
  lstatSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  statSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { constants as osConstants } from 'node:os';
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

  // A regular file still is; a link to one stays a link, and the file it leads to (in its own
  // folder) is replaced.
  const file = files.file('old', 'old.txt');
  const elsewhere = files.path('elsewhere');
  mkdirSync(elsewhere);
  const linked = `${elsewhere}/target.txt`;
  writeFileSync(linked, 'old too');
  const link = files.path('link.txt');
  symlinkSync(linked, link);
  const chained = files.path('link-to-link.txt');
  symlinkSync(link, chained);
  for (const [target, written] of [
    [file, file],
    [link, linked],
    [chained, linked],
  ]) {
    const run = cli(['open', '-o', target, '--force', vault], { phrase: PHRASE, files });
    assert.equal(run.status, 0, run.stderr);
    assert.equal(readFileSync(written, 'utf8'), 'the plaintext');
    assert.equal(statSync(written).mode & 0o777, 0o600);
  }
  assert.equal(readlinkSync(link), linked);
  assert.equal(readlinkSync(chained), link);
  assert.deepEqual(readdirSync(elsewhere), ['target.txt'], 'nothing else was left in its folder');

  // A link to nothing is not a file to replace either.
  const dangling = files.path('dangling');
  symlinkSync(files.path('nothing-here'), dangling);
  for (const force of [[], ['--force']]) {
    const run = cli(['open', '-o', dangling, ...force, vault], { phrase: PHRASE, files });
    assert.deepEqual(
      [run.status, run.error],
      [2, `${dangling} is a symbolic link to nothing that exists: dovro-cli replaces only regular files`],
    );
    assert.equal(readlinkSync(dangling), files.path('nothing-here'));
    assert.equal(existsSync(files.path('nothing-here')), false);
  }
});

test('-o /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N write to the descriptor and never replace the link', () => {
  const before = readlinkSync('/dev/stdout');
  const phrase = files.file(PHRASE);
  // Through a shell, so that each descriptor can be a pipe, a terminal-less file or a fresh one.
  const run = (target, redirect, force = ['--force']) =>
    spawnSync(
      'sh',
      [
        '-c',
        `"$0" open --phrase-file "$1" -o "$2" ${force.join(' ')} "$3" ${redirect}`,
        CLI,
        phrase,
        target,
        vault,
      ],
      { cwd: files.dir },
    );
  const fd = (run) => [run.status, run.stdout.toString('utf8'), run.stderr.toString('utf8')];
  for (const target of ['/dev/stdout', '/dev/fd/1', '/proc/self/fd/1', '//dev/./stdout']) {
    assert.deepEqual(fd(run(target, '')), [0, 'the plaintext', ''], target);
  }
  assert.deepEqual(fd(run('/dev/stderr', '')), [0, '', 'the plaintext']);
  assert.deepEqual(fd(run('/dev/fd/2', '', [])), [0, '', 'the plaintext']);

  // Standard output a regular file: it is written through the descriptor, not replaced. (Only
  // names on /proc here, where nothing can be renamed: a tool that replaced /dev/stdout would
  // break this machine; that name is tried below on a /dev of its own.)
  for (const target of ['/dev/fd/1', '/proc/self/fd/1']) {
    const redirected = files.file('', 'redirected.txt');
    const inode = statSync(redirected).ino;
    assert.deepEqual(fd(run(target, `> ${redirected}`)), [0, '', ''], target);
    assert.equal(readFileSync(redirected, 'utf8'), 'the plaintext');
    assert.equal(statSync(redirected).ino, inode, 'the same file, written in place');
  }

  // Another descriptor the caller opened.
  const third = files.path('third.txt');
  assert.deepEqual(fd(run('/dev/fd/3', `3> ${third}`)), [0, '', '']);
  assert.equal(readFileSync(third, 'utf8'), 'the plaintext');
  const closed = run('/dev/fd/7', '');
  assert.equal(closed.status, 2);
  assert.match(
    closed.stderr.toString('utf8'),
    /^dovro-cli: could not write to descriptor 7: Bad file descriptor$/m,
  );

  // A link of the user's to standard output (a pipe here) is a link to no regular file.
  const toStdout = files.path('to-stdout');
  symlinkSync('/dev/stdout', toStdout);
  const refused = run(toStdout, '');
  assert.deepEqual([refused.status, refused.stdout.length], [2, 0]);
  assert.equal(lstatSync(toStdout).isSymbolicLink(), true);

  assert.equal(readlinkSync('/dev/stdout'), before);
  assert.equal(lstatSync('/dev/stdout').isSymbolicLink(), true);
  assert.equal(lstatSync('/dev/stderr').isSymbolicLink(), true);
});

test('-o /dev/stdout --force with standard output a file leaves the /dev/stdout link in place', (t) => {
  // On a /dev of its own (a private mount namespace, which needs root), so that a failure here
  // cannot take the machine's /dev/stdout with it.
  const probe = spawnSync('unshare', ['-m', 'true']);
  if (probe.status !== 0) return t.skip('no private mount namespace here (needs root and unshare)');
  const out = files.file('', 'stdout-file.txt');
  const run = spawnSync('unshare', [
    '-m',
    'sh',
    '-c',
    'mount -t tmpfs tmpfs /dev && ln -s /proc/self/fd/1 /dev/stdout && ' +
      '"$0" open --phrase-file "$1" -o /dev/stdout --force "$2" > "$3"; echo "ended $?"; ' +
      'readlink /dev/stdout; ls -A /dev',
    CLI,
    files.file(PHRASE),
    vault,
    out,
  ]);
  assert.equal(
    run.stdout.toString('utf8'),
    'ended 0\n/proc/self/fd/1\nstdout\n',
    run.stderr.toString('utf8'),
  );
  assert.equal(readFileSync(out, 'utf8'), 'the plaintext');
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

// Every signal whose default action ends a process and that can be caught, by number (the
// real-time ones have no names here).
const ENDING = [
  ...['HUP', 'INT', 'QUIT', 'ILL', 'TRAP', 'ABRT', 'BUS', 'FPE', 'USR1', 'SEGV', 'USR2', 'PIPE'],
  ...['ALRM', 'TERM', 'STKFLT', 'XCPU', 'XFSZ', 'VTALRM', 'PROF', 'IO', 'PWR', 'SYS'],
].map((name) => [`SIG${name}`, osConstants.signals[`SIG${name}`]]);
ENDING.push(['SIGRTMIN', 34], ['SIGRTMIN+16', 50], ['SIGRTMAX', 64]);

// Preloaded stand-ins: one holds the write once the temporary file is complete and says which
// file it holds and what it holds; the other takes unnamed files away, as a file system without
// them would.
const shim = (name) => {
  const built = files.path(`${name}.so`);
  if (!existsSync(built)) {
    execFileSync('cc', ['-shared', '-fPIC', '-o', built, new URL(`./${name}.c`, import.meta.url).pathname]);
  }
  return built;
};
const WAYS = {
  unnamed: () => ({ LD_PRELOAD: shim('hold_write') }),
  named: () => ({ LD_PRELOAD: `${shim('hold_write')} ${shim('no_unnamed_files')}` }),
};
const HELD_AS = { unnamed: / \(deleted\)$/, named: /\/\.dovro-cli-[A-Za-z0-9]{6}$/ };

test('every catchable ending signal while -o is written leaves nothing of the write, unnamed or named', async () => {
  const phraseFile = files.file(PHRASE);
  for (const way of Object.keys(WAYS)) {
    for (const [name, number] of ENDING) {
      for (const force of [false, true]) {
        const folder = files.path(`held-${way}-${number}-${force}`);
        mkdirSync(folder);
        const target = `${folder}/message.txt`;
        if (force) writeFileSync(target, 'old contents');
        const before = force ? ['message.txt'] : [];
        const args = [
          'open',
          '--phrase-file',
          phraseFile,
          '-o',
          target,
          ...(force ? ['--force'] : []),
          vault,
        ];
        const run = await heldThenSignalled(args, WAYS[way](), number, () => readdirSync(folder));
        const what = `${way}, ${name}, ${force ? '--force' : 'new file'}`;
        assert.match(run.held, HELD_AS[way], `${what}: ${run.stderr}`);
        assert.equal(run.text, 'the plaintext', `${what}: it was held complete`);
        if (way === 'unnamed') {
          assert.deepEqual(run.listedWhileHeld, before, `${what}: nothing named while held`);
        }
        assert.equal(run.ended, 128 + number, `${what}: ended by the signal; ${run.stderr}`);
        assert.deepEqual(readdirSync(folder), before, `${what}: nothing of the write is left`);
        if (force) assert.equal(readFileSync(target, 'utf8'), 'old contents');
      }
    }
  }
});

test('SIGKILL while an unnamed file is written leaves nothing named', async () => {
  const phraseFile = files.file(PHRASE);
  const folder = files.path('killed');
  mkdirSync(folder);
  const target = `${folder}/message.txt`;
  for (const force of [false, true]) {
    if (force) writeFileSync(target, 'old contents');
    const args = ['open', '--phrase-file', phraseFile, '-o', target, ...(force ? ['--force'] : []), vault];
    const run = await heldThenSignalled(args, WAYS.unnamed(), osConstants.signals.SIGKILL, () =>
      readdirSync(folder),
    );
    assert.match(run.held, HELD_AS.unnamed, run.stderr);
    assert.equal(run.ended, 128 + osConstants.signals.SIGKILL);
    assert.deepEqual(readdirSync(folder), force ? ['message.txt'] : []);
  }
});

test('a file size limit the write runs into (SIGXFSZ) leaves nothing of the write, unnamed or named', () => {
  const phraseFile = files.file(PHRASE);
  for (const way of Object.keys(WAYS)) {
    const folder = files.path(`limited-${way}`);
    mkdirSync(folder);
    const target = `${folder}/message.txt`;
    const env = way === 'named' ? { LD_PRELOAD: shim('no_unnamed_files') } : {};
    const run = spawnSync(
      'sh',
      [
        '-c',
        'ulimit -f 0; "$@"; echo "ended $?" >&2',
        'sh',
        CLI,
        'open',
        '--phrase-file',
        phraseFile,
        '-o',
        target,
        vault,
      ],
      { env: { ...process.env, ...env } },
    );
    const stderr = run.stderr.toString('utf8');
    assert.match(
      stderr,
      new RegExp(`^ended ${128 + osConstants.signals.SIGXFSZ}$`, 'm'),
      `${way}: ${stderr}`,
    );
    assert.deepEqual(readdirSync(folder), [], way);
  }
});

/**
 * Runs the tool (inside a shell that reports how it ended) until the stand-in reports the held
 * file, calls `whileHeld`, sends `signal`, and resolves once the tool has ended. A hang guard far
 * above any honest run names what never came.
 */
function heldThenSignalled(args, env, signal, whileHeld) {
  return new Promise((resolve, reject) => {
    const child = spawn('sh', ['-c', '"$@"; echo "ended $?" >&2', 'sh', CLI, ...args], {
      env: { ...process.env, ...env },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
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
      const line = /^held (\d+) (.*) ([0-9a-f]*)$/m.exec(stderr);
      if (line && held === null) {
        held = {
          path: line[2],
          text: Buffer.from(line[3], 'hex').toString('utf8'),
          listed: whileHeld(),
        };
        process.kill(Number(line[1]), signal);
      }
    });
    child.on('close', () => {
      clearTimeout(guard);
      const ended = /^ended (\d+)$/m.exec(stderr);
      resolve({
        ended: ended ? Number(ended[1]) : null,
        stderr,
        held: held?.path ?? '',
        text: held?.text,
        listedWhileHeld: held?.listed,
      });
    });
  });
}
