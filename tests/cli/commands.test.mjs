// The tool's own behaviour: output files that are never half written or silently replaced,
// phrases only from the terminal or a file, help and version, inspect's warning.
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { test } from 'node:test';

import { CLI, cli, engine, FAST, scratch } from './support.mjs';
import { HANG_GUARD_MS } from '../support/hang-guard.mjs';

const files = scratch();
const PHRASE = 'correct horse battery staple';
const SMALL = ['--opslimit', String(FAST.opslimit), '--memlimit', String(FAST.memlimit)];
const VERSION = JSON.parse(readFileSync(new URL('../../package.json', import.meta.url), 'utf8')).version;

function sealed(message = 'the message') {
  return files.file(
    engine.fileForm(engine.encryptVault({ plaintext: message, password: PHRASE, mode: 'self', ...FAST })),
  );
}

test('open -o writes the message for the owner only, and never replaces a file without --force', () => {
  const vault = sealed('secret words');
  const out = files.path('message.txt');
  const first = cli(['open', '-o', out, vault], { phrase: PHRASE, files });
  assert.equal(first.status, 0, first.stderr);
  assert.equal(readFileSync(out, 'utf8'), 'secret words');
  assert.equal(statSync(out).mode & 0o777, 0o600);
  assert.equal(first.stdout.length, 0);

  writeFileSync(out, 'keep me');
  const again = cli(['open', '-o', out, vault], { phrase: PHRASE, files });
  assert.deepEqual([again.status, again.error], [2, `${out} already exists (add --force to replace it)`]);
  assert.equal(readFileSync(out, 'utf8'), 'keep me');
  const forced = cli(['open', '-o', out, '--force', vault], { phrase: PHRASE, files });
  assert.equal(forced.status, 0, forced.stderr);
  assert.equal(readFileSync(out, 'utf8'), 'secret words');

  // Nothing at all is written for a vault that does not open.
  const none = files.path('none.txt');
  const wrong = cli(['open', '-o', none, vault], { phrase: 'not it', files });
  assert.equal(wrong.status, 1);
  assert.equal(existsSync(none), false);
});

test('seal -o refuses an existing file before asking for anything, and writes a whole vault', () => {
  const out = files.file('old', 'taken.vault.json');
  const refused = cli(['seal', '-o', out, ...SMALL, '-'], { input: 'hello', files }); // no phrase source
  assert.deepEqual([refused.status, refused.error], [2, `${out} already exists (add --force to replace it)`]);
  const fresh = files.path('fresh.vault.json');
  const run = cli(['seal', '--sheet', '-o', fresh, ...SMALL, '-'], { phrase: PHRASE, input: 'hello', files });
  assert.equal(run.status, 0, run.stderr);
  const sheet = readFileSync(fresh, 'utf8');
  assert.ok(sheet.endsWith('======\n'));
  assert.equal(engine.decryptVault({ vault: engine.parseVaultInput(sheet), password: PHRASE }), 'hello');
});

test('on a file system without hard links, -o still writes whole files and never replaces one', () => {
  // Preloaded stand-ins refuse every hard link as a FAT drive does, noting each refusal, and
  // every unnamed file, which such a drive does not have either.
  const shims = ['no_hard_links', 'no_unnamed_files'].map((name) => {
    const shim = files.path(`${name}.so`);
    execFileSync('cc', ['-shared', '-fPIC', '-o', shim, new URL(`./${name}.c`, import.meta.url).pathname]);
    return shim;
  });
  const log = files.path('links.log');
  const env = { LD_PRELOAD: shims.join(' '), DOVRO_TEST_LINK_LOG: log };
  const folder = files.path('usb');
  mkdirSync(folder);

  const vault = `${folder}/box.vault.json`;
  const sealedRun = cli(['seal', '-o', vault, ...SMALL, '-'], { phrase: PHRASE, input: 'to go', files, env });
  assert.equal(sealedRun.status, 0, sealedRun.stderr);
  const message = `${folder}/message.txt`;
  const opened = cli(['open', '-o', message, vault], { phrase: PHRASE, files, env });
  assert.equal(opened.status, 0, opened.stderr);
  assert.equal(readFileSync(message, 'utf8'), 'to go');
  assert.equal(statSync(message).mode & 0o777, 0o600);
  assert.equal(readFileSync(log, 'utf8'), 'link\n'.repeat(2), 'both writes met the refusal');

  writeFileSync(message, 'keep me');
  const again = cli(['open', '-o', message, vault], { phrase: PHRASE, files, env });
  assert.deepEqual([again.status, again.error], [2, `${message} already exists (add --force to replace it)`]);
  assert.equal(readFileSync(message, 'utf8'), 'keep me');
  // No claim or temporary file is left beside the outputs.
  assert.deepEqual(readdirSync(folder).sort(), ['box.vault.json', 'message.txt']);
});

test('the phrase never comes from an argument, and without a terminal the tool says what to do', () => {
  const argument = cli(['open', '--phrase', PHRASE, sealed()]);
  assert.deepEqual(
    [argument.status, argument.error],
    [
      2,
      "unknown option '--phrase': the phrase is never taken from the command line; use " +
        '--phrase-file FILE or --phrase-fd N, or leave both out to be asked on the terminal',
    ],
  );
  // A new session has no controlling terminal to ask on.
  const run = spawnDetached(['open', sealed()]);
  return run.then(({ status, stderr }) => {
    assert.equal(status, 2);
    assert.match(stderr, /dovro-cli: no terminal to ask for the phrase: use --phrase-file or --phrase-fd/);
  });
});

test('the phrase can come from an inherited descriptor, with one final line break dropped', async () => {
  const vault = sealed('via a descriptor');
  const child = spawn(CLI, ['open', '--phrase-fd', '3', vault], {
    stdio: ['ignore', 'pipe', 'pipe', 'pipe'],
  });
  child.stdio[3].end(PHRASE + '\r\n');
  const { status, stdout } = await collect(child);
  assert.equal(status, 0);
  assert.equal(stdout, 'via a descriptor');
  const bad = cli(['open', '--phrase-fd', '9', vault]);
  assert.deepEqual([bad.status, bad.error], [2, '--phrase-fd 9 is not an open descriptor']);
});

test('on a terminal the phrase is asked with echo off, twice when sealing', async (t) => {
  // `script` gives the tool a terminal; the phrase is typed only once the prompt is shown.
  if (!hasCommand('script')) return t.skip('no script(1) here');
  const out = files.path('typed.vault.json');
  const typed = await onTerminal(
    ['seal', ...SMALL, '-o', out, files.file('typed message')],
    [PHRASE, PHRASE],
  );
  assert.equal(typed.status, 0, typed.output);
  assert.ok(!typed.output.includes(PHRASE), 'the phrase is not echoed');
  assert.match(typed.output, /Phrase: .*\n.*Phrase again: /s);
  const opened = await onTerminal(['open', out], [PHRASE]);
  assert.equal(opened.status, 0, opened.output);
  assert.ok(opened.output.includes('typed message'));
  const differ = await onTerminal(['seal', ...SMALL, files.file('x')], [PHRASE, PHRASE + '!']);
  assert.equal(differ.status, 2);
  assert.match(differ.output, /the two phrases differ/);
});

test('Ctrl-Z at the phrase prompt stops the tool, and after fg the phrase is asked again with echo off', async (t) => {
  // An interactive shell under `script` does the job control: stop, then fg, twice over.
  if (!hasCommand('script') || !hasCommand('bash')) return t.skip('no script(1) or bash here');
  const vault = sealed('opened after two stops');
  const shell = await inShell([
    [/READY\$ $/, `${quoted([CLI, 'open', vault])}\n`],
    [/Phrase: $/, '\x1a'],
    [/READY\$ $/, 'fg\n'],
    [/Phrase: $/, '\x1a'], // asked again after fg; a second stop works the same
    [/READY\$ $/, 'fg\n'],
    [/Phrase: $/, `${PHRASE}\n`],
    [/READY\$ $/, 'exit\n'],
  ]);
  assert.equal(shell.steps, 7, shell.output);
  assert.match(shell.output, /Stopped[^]*Stopped/, 'both Ctrl-Z stopped the tool');
  assert.ok(!shell.output.includes(PHRASE), 'the phrase is not echoed');
  assert.ok(shell.output.includes('opened after two stops'), shell.output);
});

test('a terminal that will not turn echo off ends the tool before the phrase is asked', async (t) => {
  if (!hasCommand('script')) return t.skip('no script(1) here');
  const shim = files.path('echo_stays_on.so');
  const source = new URL('./echo_stays_on.c', import.meta.url).pathname;
  execFileSync('cc', ['-shared', '-fPIC', '-o', shim, source, '-ldl']);
  for (const [mode, why] of [
    ['fail', 'Input/output error'],
    ['ignore', 'it stayed on'],
  ]) {
    const run = await onTerminal(['open', sealed()], [PHRASE], { LD_PRELOAD: shim, DOVRO_TEST_ECHO: mode });
    assert.equal(run.status, 2, mode);
    assert.ok(
      run.output.includes(
        `dovro-cli: could not turn off echo on the terminal (${why}): use --phrase-file or --phrase-fd`,
      ),
      run.output,
    );
    assert.ok(!run.output.includes('Phrase: '), `${mode}: nothing is asked`);
  }
});

test('a phrase source that is a terminal is asked on with echo off, never read as it is shown', async (t) => {
  if (!hasCommand('script')) return t.skip('no script(1) here');
  const vault = sealed('asked on the terminal');
  for (const source of [
    ['--phrase-fd', '0'],
    ['--phrase-file', '/dev/tty'],
  ]) {
    const run = await onTerminal(['open', ...source, vault], [PHRASE]);
    assert.equal(run.status, 0, run.output);
    assert.ok(!run.output.includes(PHRASE), `${source.join(' ')}: the phrase is not echoed`);
    assert.match(run.output, /Phrase: /);
    assert.ok(run.output.includes('asked on the terminal'), run.output);
  }
  // Sealing asks twice there too.
  const out = files.path('from-tty.vault.json');
  const typed = await onTerminal(
    ['seal', ...SMALL, '--phrase-fd', '0', '-o', out, files.file('typed at fd 0')],
    [PHRASE, PHRASE],
  );
  assert.equal(typed.status, 0, typed.output);
  assert.ok(!typed.output.includes(PHRASE), 'the phrase is not echoed');
  assert.match(typed.output, /Phrase: .*\n.*Phrase again: /s);
  assert.equal(
    engine.decryptVault({ vault: JSON.parse(readFileSync(out, 'utf8')), password: PHRASE }),
    'typed at fd 0',
  );
});

test('a message typed on the terminal is asked for with how to end it, after the -o check', async (t) => {
  if (!hasCommand('script')) return t.skip('no script(1) here');
  const phrase = files.file(PHRASE);
  const taken = files.file('already here');
  const out = files.path('typed-message.vault.json');
  const shell = await inShell([
    // An existing file is refused at once, before anything is typed.
    [/READY\$ $/, `${quoted([CLI, 'seal', ...SMALL, '--phrase-file', phrase, '-o', taken])}\n`],
    [
      /already exists \(add --force to replace it\)[^]*READY\$ $/,
      `${quoted([CLI, 'seal', ...SMALL, '--phrase-file', phrase, '-o', out])}\n`,
    ],
    [/Type the message, then press Ctrl\+D on a line of its own to end it\.\r?\n$/, 'door code 2580\n\x04'],
    [/Sealed\. Envelope ID: [^]*READY\$ $/, 'exit\n'],
  ]);
  assert.equal(shell.steps, 4, shell.output);
  assert.equal(readFileSync(taken, 'utf8'), 'already here');
  assert.equal(
    engine.decryptVault({ vault: JSON.parse(readFileSync(out, 'utf8')), password: PHRASE }),
    'door code 2580\n',
  );
  // From a file or a pipe nothing is said: the message is already there.
  const piped = cli(['seal', ...SMALL, '-o', files.path('piped.vault.json'), '-'], {
    input: 'x',
    phrase: PHRASE,
    files,
  });
  assert.equal(piped.status, 0, piped.stderr);
  assert.ok(!piped.stderr.includes('Type the message'), piped.stderr);
});

test('a recovery sheet that lost its end marker says so', () => {
  const sheet = cli(['seal', ...SMALL, '--sheet', '-'], {
    input: 'x',
    phrase: PHRASE,
    files,
  }).stdout.toString('utf8');
  const lines = sheet.split('\n');
  const end = lines.indexOf('----- END VASKEL VAULT -----');
  assert.ok(end > 0, sheet);
  const missing = 'its "----- END VASKEL VAULT -----" line is missing';
  const cases = [
    // Only the marker went: what is left is still a whole vault.
    [lines.filter((_, i) => i !== end).join('\n'), 0, null],
    // Cut inside the record.
    [
      lines.slice(0, end - 3).join('\n'),
      2,
      `Recovery sheet found but the embedded vault JSON is malformed; ${missing}, so the sheet may be cut short`,
    ],
  ];
  for (const [input, status, error] of cases) {
    for (const command of ['open', 'inspect']) {
      const run = cli([command, '-'], { input, phrase: command === 'open' ? PHRASE : undefined, files });
      assert.deepEqual([run.status, run.error], [status, error], `${command} ${status}`);
    }
  }
});

test('failures worded for the window or the decoder are told in words about the input', () => {
  const record = engine.encryptVault({ plaintext: 'x', password: PHRASE, mode: 'self', ...FAST });
  const forms = 'a vault file, a recovery sheet or a single-line vault text';
  const cases = [
    [['open', '-'], '', `the input is empty: expected ${forms}`],
    [['open', '-'], ' \n\t', `the input is empty: expected ${forms}`],
    [['inspect', '-'], '', `the input is empty: expected ${forms}`],
    [['open', '-'], 'hello', `the input is not a vault: expected ${forms}`],
    [
      ['open', '-'],
      JSON.stringify({ ...record, content: { ...record.content, ciphertext: 'AAAAA' } }),
      'the vault is damaged: its ciphertext (content.ciphertext) is not valid base64url',
    ],
    [
      ['inspect', '-'],
      JSON.stringify({ ...record, wrap: { ...record.wrap, nonce: 'AB' } }),
      'the vault is damaged: its wrap nonce (wrap.nonce) is not valid base64url',
    ],
    [['seal', '--mode', 'both', '-'], 'x', '--mode takes self or share'],
    [['seal', ...SMALL, '-'], '', 'the message is empty'],
  ];
  for (const [args, input, expected] of cases) {
    const run = cli(args, { input, phrase: args[0] === 'inspect' ? undefined : PHRASE, files });
    assert.deepEqual([run.status, run.error], [2, expected], `${args.join(' ')} <<< ${input}`);
    // inspect shows what it could read before it names the damage; the others write nothing.
    if (args[0] !== 'inspect') assert.equal(run.stdout.length, 0, args.join(' '));
  }
  // An empty phrase is named as such, for opening and for sealing with the gate off.
  const vault = sealed();
  for (const args of [
    ['open', vault],
    ['seal', '--allow-weak', ...SMALL, files.file('m')],
  ]) {
    const run = cli(args, { phrase: '\n', files });
    assert.deepEqual([run.status, run.error], [2, 'the phrase is empty'], args[0]);
  }
});

test('open refuses a vault it cannot open before asking for a phrase', async () => {
  const record = engine.encryptVault({ plaintext: 'x', password: PHRASE, mode: 'self', ...FAST });
  for (const [change, expected] of [
    [
      { kdf: { ...record.kdf, salt: 'AA*A' } },
      'the vault is damaged: its salt (kdf.salt) is not valid base64url',
    ],
    [{ kdf: { ...record.kdf, salt: 'AAAA' } }, 'Vault malformed: salt length'],
    [
      { kdf: { ...record.kdf, opslimit: 1.5 } },
      'Vault malformed: KDF opslimit and memlimit must be whole numbers',
    ],
    [{ content: { ...record.content, nonce: 'AAAA' } }, 'Vault malformed: content nonce length'],
  ]) {
    // No phrase source and no terminal: only an early refusal gives the vault's own fault.
    const vault = files.file(JSON.stringify({ ...record, ...change }));
    const { status, stderr } = await spawnDetached(['open', vault]);
    assert.equal(stderr, `dovro-cli: ${expected}\n`);
    assert.equal(status, 2);
  }
});

test('an opened message reaches a terminal with its control characters escaped, a file or pipe exactly', async (t) => {
  if (!hasCommand('script')) return t.skip('no script(1) here');
  const message = 'title\u001b]0;owned\u0007\u001b[2J\n\tindented\r\u009b1m end';
  const vault = sealed(message);
  const phraseFile = files.file(PHRASE);
  const shown = await onTerminal(['open', '--phrase-file', phraseFile, vault], []);
  assert.equal(shown.status, 0, shown.output);
  // eslint-disable-next-line no-control-regex
  assert.ok(!/[\u0007\u001b\u009b]/.test(shown.output), JSON.stringify(shown.output));
  // The terminal turns each line feed into CR LF; the tab stays a tab.
  assert.ok(
    shown.output.includes('title\\u001b]0;owned\\u0007\\u001b[2J\r\n\tindented\\u000d\\u009b1m end\r\n'),
    JSON.stringify(shown.output),
  );
  const out = files.path('escaped-not.txt');
  const written = await onTerminal(['open', '--phrase-file', phraseFile, '-o', out, vault], []);
  assert.equal(written.status, 0, written.output);
  assert.equal(readFileSync(out, 'utf8'), message);
  assert.equal(cli(['open', vault], { phrase: PHRASE, files }).stdout.toString('utf8'), message);
});

test('text from a vault reaches a terminal with its control characters escaped, a pipe exactly', async (t) => {
  if (!hasCommand('script')) return t.skip('no script(1) here');
  const hostile = files.file(JSON.stringify({ schema: '\u001b]0;owned\u0007\u001b[2J' }));
  const expected =
    'Unsupported vault schema: "\u001b]0;owned\u0007\u001b[2J" (expected VASKEL-VAULT-V2 or VASKEL-VAULT-V1)';
  assert.equal(cli(['inspect', hostile]).error, expected);
  const shown = await onTerminal(['inspect', hostile], []);
  assert.equal(shown.status, 2);
  // The bell and escape characters must not reach the terminal raw.
  // eslint-disable-next-line no-control-regex
  assert.ok(!/[\u0007\u001b]/.test(shown.output), JSON.stringify(shown.output));
  assert.ok(shown.output.includes('"\\u001b]0;owned\\u0007\\u001b[2J"'), JSON.stringify(shown.output));
});

test('help and version on the tool and each command', () => {
  for (const args of [
    ['--help'],
    ['-h'],
    ['seal', '--help'],
    ['open', '--help'],
    ['inspect', '--help'],
    ['generate', '--help'],
  ]) {
    const run = cli(args);
    assert.equal(run.status, 0, args.join(' '));
    assert.match(run.stdout.toString('utf8'), /^Usage: dovro-cli /, args.join(' '));
  }
  for (const args of [['--version'], ['-V'], ['seal', '--version'], ['open', '-V']]) {
    assert.equal(cli(args).stdout.toString('utf8'), `dovro-cli ${VERSION}\n`, args.join(' '));
  }
  // "help [COMMAND]" is the same text as "[COMMAND] --help".
  for (const [words, flag] of [
    [['help'], ['--help']],
    [
      ['help', 'seal'],
      ['seal', '--help'],
    ],
    [
      ['help', 'open'],
      ['open', '--help'],
    ],
    [
      ['help', 'inspect'],
      ['inspect', '--help'],
    ],
    [
      ['help', 'generate'],
      ['generate', '--help'],
    ],
  ]) {
    const run = cli(words);
    assert.equal(run.status, 0, words.join(' '));
    assert.equal(run.stdout.toString('utf8'), cli(flag).stdout.toString('utf8'), words.join(' '));
  }
  assert.deepEqual(
    [cli(['help', 'unseal']).status, cli(['help', 'unseal']).error],
    [2, "unknown command 'unseal'"],
  );
  const usage = cli(['open', '--sheet']);
  assert.equal(usage.status, 2);
  assert.match(
    usage.stderr,
    /^dovro-cli: '--sheet' is not an option of open\nTry 'dovro-cli open --help'\.\n$/,
  );
});

test('seal -q writes the vault without the envelope ID line', () => {
  const quiet = cli(['seal', '-q', ...SMALL, '-'], { phrase: PHRASE, input: 'quietly', files });
  assert.equal(quiet.status, 0, quiet.stderr);
  assert.equal(quiet.stderr, '');
  const record = JSON.parse(quiet.stdout.toString('utf8'));
  assert.equal(engine.decryptVault({ vault: record, password: PHRASE }), 'quietly');
  const told = cli(['seal', '--quiet', '--text', ...SMALL, '-'], { phrase: PHRASE, input: 'q', files });
  assert.equal(told.stderr, '');
  const loud = cli(['seal', ...SMALL, '-'], { phrase: PHRASE, input: 'q', files });
  assert.match(loud.stderr, /^Sealed\. Envelope ID: [0-9a-f]{64}\n$/);
});

test('inspect warns at the most a vault may demand, and reports a malformed vault', () => {
  const record = engine.encryptVault({ plaintext: 'x', password: PHRASE, mode: 'share', ...FAST });
  const hostile = { ...record, kdf: { ...record.kdf, opslimit: 10, memlimit: 268435456 } };
  const run = cli(['inspect', files.file(JSON.stringify(hostile))]);
  assert.equal(run.status, 0);
  assert.match(
    run.stdout.toString('utf8'),
    /^Key derivation: argon2id, 10 passes, 256 MiB \(268435456 bytes\)$/m,
  );
  assert.match(run.stderr, /^Warning: this vault asks for the most work a vault may/);
  const broken = cli(['inspect', '-'], { input: JSON.stringify({ ...record, mode: 'both' }) });
  assert.deepEqual([broken.status, broken.error], [2, 'Vault malformed: mode must be "self" or "share"']);
  const short = cli(['inspect', '-'], {
    input: JSON.stringify({ ...record, wrap: { ...record.wrap, wrapped_key: 'AAAA' } }),
  });
  assert.deepEqual([short.status, short.error], [2, 'Vault malformed: wrapped_key length (got 3)']);
  // A vault file is read as the app reads one: UTF-8, or UTF-16 after its byte-order mark.
  const wide = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(JSON.stringify(hostile), 'utf16le')]);
  const fromWide = cli(['inspect', '-'], { input: wide });
  assert.equal(fromWide.status, 0, fromWide.stderr);
  assert.equal(fromWide.stdout.toString('utf8'), run.stdout.toString('utf8'));
  for (const [bytes, error] of [
    [[0x7b, 0xff, 0x7d], 'the vault is not UTF-8 text (invalid utf-8 sequence of 1 bytes from index 1)'],
    [[0xff, 0xfe, 0x7b], 'the vault is not UTF-16 text (an odd number of bytes)'],
  ]) {
    const notText = cli(['inspect', '-'], { input: Buffer.from(bytes) });
    assert.deepEqual([notText.status, notText.error], [2, error]);
  }
  const missing = cli(['inspect', files.path('nope')]);
  assert.deepEqual(
    [missing.status, missing.error],
    [2, `could not open ${files.path('nope')}: No such file or directory`],
  );
});

// ---- helpers ----

function collect(child) {
  return new Promise((resolve) => {
    let stdout = '';
    let stderr = '';
    child.stdout?.on('data', (d) => (stdout += d));
    child.stderr?.on('data', (d) => (stderr += d));
    child.on('close', (status) => resolve({ status, stdout, stderr }));
  });
}

function spawnDetached(args) {
  return collect(spawn(CLI, args, { detached: true, stdio: ['ignore', 'pipe', 'pipe'] }));
}

function hasCommand(command) {
  return spawnSync(command, ['--version']).status === 0;
}

function quoted(words) {
  return words.map((a) => `'${a.replace(/'/g, `'\\''`)}'`).join(' ');
}

/** Runs the tool on a terminal and types each answer once its prompt has appeared. */
function onTerminal(args, answers, env = {}) {
  const settings = Object.entries(env).map(([name, value]) => `${name}=${value}`);
  const command = quoted([...(settings.length ? ['env', ...settings] : []), CLI, ...args]);
  const child = spawn('script', ['-q', '-e', '-c', command, '/dev/null'], {
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  let output = '';
  let answered = 0;
  const timer = setTimeout(() => child.kill(), HANG_GUARD_MS);
  child.stdout.on('data', (d) => {
    output += d;
    const prompts = (output.match(/Phrase( again)?: /g) ?? []).length;
    while (answered < prompts && answered < answers.length) child.stdin.write(answers[answered++] + '\n');
  });
  return new Promise((resolve) => {
    child.on('close', (status) => {
      clearTimeout(timer);
      resolve({ status, output });
    });
  });
}

/**
 * Runs an interactive bash with job control on a terminal. Each step waits until the output since
 * the previous step matches, then types its text. Resolves with the whole output and the number
 * of steps taken (fewer when the output stalled for the hang guard's time).
 */
function inShell(steps) {
  const rc = files.file("PS1='READY$ '\n");
  const child = spawn(
    'script',
    ['-q', '-c', `bash --noprofile --rcfile ${quoted([rc])} --noediting -i`, '/dev/null'],
    {
      stdio: ['pipe', 'pipe', 'pipe'],
    },
  );
  let output = '';
  let since = 0;
  let taken = 0;
  let timer = null;
  const stall = () => {
    clearTimeout(timer);
    timer = setTimeout(() => child.kill(), HANG_GUARD_MS);
  };
  stall();
  child.stdout.on('data', (d) => {
    output += d;
    stall();
    if (taken < steps.length && steps[taken][0].test(output.slice(since))) {
      since = output.length;
      child.stdin.write(steps[taken++][1]);
    }
  });
  return new Promise((resolve) => {
    child.on('close', () => {
      clearTimeout(timer);
      resolve({ output, steps: taken });
    });
  });
}
