// Vaults sealed by the CLI open in the engine, and vaults sealed by the engine open in the CLI,
// across modes, the three forms and costs; the CLI writes every form exactly as the engine would.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { cli, engine, FAST, scratch } from './support.mjs';

const files = scratch();
const PHRASE = 'crème brûlée 🍮 at dawn';
const MESSAGE = 'Grüße ✓ 🦊\r\nline two\ttab "quoted" \\ back\n';
const COSTS = [FAST, { opslimit: 2, memlimit: 8912896 }];
const FORMS = { file: [], text: ['--text'], sheet: ['--sheet'] };

function costArgs({ opslimit, memlimit }) {
  return ['--opslimit', String(opslimit), '--memlimit', String(memlimit)];
}

/** The engine's own rendering of a record in the form the CLI was asked for. */
function engineForm(form, record) {
  if (form === 'file') return engine.fileForm(record);
  if (form === 'text') return engine.vaultToText(record);
  const sheetName = engine.sheetFileName(new Date(record.created_at));
  return engine.buildRecoverySheet(record, sheetName, engine.computeEnvelopeId(record));
}

test('CLI-sealed vaults open in the engine, in every mode, form and cost', () => {
  for (const mode of ['self', 'share']) {
    for (const [form, flags] of Object.entries(FORMS)) {
      for (const costs of COSTS) {
        const run = cli(['seal', '--mode', mode, ...flags, ...costArgs(costs), '-'], {
          phrase: PHRASE,
          input: MESSAGE,
          files,
        });
        assert.equal(run.status, 0, run.stderr);
        let out = run.stdout.toString('utf8');
        const record = engine.parseVaultInput(out);
        assert.equal(engine.decryptVault({ vault: record, password: PHRASE }), MESSAGE);
        assert.equal(record.schema, engine.SCHEMA_V2);
        assert.equal(record.version, engine.VERSION);
        assert.equal(record.mode, mode);
        assert.deepEqual([record.kdf.opslimit, record.kdf.memlimit], [costs.opslimit, costs.memlimit]);
        assert.match(record.created_at, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
        assert.match(run.stderr, new RegExp(`Envelope ID: ${engine.computeEnvelopeId(record)}`));
        // The sheet names the host the CLI was built with; the engine imported here names its default.
        if (form === 'sheet') {
          out = out
            .replace(/^Made on: {3}.*$/m, `Made on:   ${engine.SITE_HOST}/chat`)
            .replace(/https:\/\/[^/]+\//g, `https://${engine.SITE_HOST}/`);
        }
        assert.equal(out, engineForm(form, record), `${mode} ${form}`);
      }
    }
  }
});

test('engine-sealed vaults of both versions open in the CLI, in every form', () => {
  const vaults = [];
  for (const mode of ['self', 'share']) {
    for (const costs of COSTS) {
      vaults.push(engine.encryptVault({ plaintext: MESSAGE, password: PHRASE, mode, ...costs }));
    }
  }
  vaults.push(engine.encryptVaultV1({ plaintext: MESSAGE, password: PHRASE, mode: 'share', ...FAST }));
  for (const record of vaults) {
    for (const form of Object.keys(FORMS)) {
      const run = cli(['open', '-'], { phrase: PHRASE, input: engineForm(form, record), files });
      assert.equal(run.status, 0, run.stderr);
      assert.equal(run.stdout.toString('utf8'), MESSAGE);
    }
    const wrong = cli(['open', '-'], { phrase: PHRASE + ' ', input: engine.vaultToText(record), files });
    assert.deepEqual([wrong.status, wrong.error], [1, 'Could not decrypt: wrong phrase or tampered vault']);
  }
});

test('the message follows the app: strict UTF-8, a byte-order mark dropped, 256 KiB at most', () => {
  const seal = (input) => cli(['seal', ...costArgs(FAST), '--text'], { phrase: PHRASE, input, files });
  const opened = (run) =>
    engine.decryptVault({ vault: engine.parseVaultInput(run.stdout.toString('utf8')), password: PHRASE });

  const largest = 'é'.repeat(131072);
  assert.equal(opened(seal(largest)), largest);
  assert.equal(opened(seal('\ufeffafter the mark')), 'after the mark');
  const cases = [
    [largest + 'x', 'Message too large (max 256 KiB)'],
    ['', 'the message is empty'],
    ['\ufeff', 'the message is empty'],
    [
      Buffer.from([0x61, 0xc0, 0x80]),
      'the message is not UTF-8 text (invalid utf-8 sequence of 1 bytes from index 1)',
    ],
  ];
  for (const [input, error] of cases) {
    const run = seal(input);
    assert.deepEqual([run.status, run.error, run.stdout.length], [2, error, 0]);
  }
});

test('a weak phrase is refused unless --allow-weak', () => {
  const weak = cli(['seal', ...costArgs(FAST)], { phrase: 'password123', input: 'x', files });
  assert.deepEqual(
    [weak.status, weak.error, weak.stdout.length],
    [2, 'the phrase is too weak to lock: use 4 or more random words', 0],
  );
  const allowed = cli(['seal', '--allow-weak', ...costArgs(FAST)], {
    phrase: 'password123',
    input: 'x',
    files,
  });
  assert.equal(allowed.status, 0, allowed.stderr);
  assert.equal(engine.decryptVault({ vault: JSON.parse(allowed.stdout), password: 'password123' }), 'x');
  // The sealer's own tests still hold with the gate off.
  const range = cli(['seal', '--allow-weak', '--opslimit', '11'], { phrase: 'p', input: 'x', files });
  assert.deepEqual([range.status, range.error], [2, 'opslimit out of range']);
  const memory = cli(['seal', '--allow-weak', '--memlimit', '8388607'], { phrase: 'p', input: 'x', files });
  assert.deepEqual([memory.status, memory.error], [2, 'memlimit out of range']);
});

test('generated phrases are four list words and two digits, and pass the gate', () => {
  const words = new Set(engine.PASSPHRASE_WORDS);
  for (let i = 0; i < 20; i++) {
    const run = cli(['generate']);
    assert.equal(run.status, 0);
    const phrase = run.stdout.toString('utf8').replace(/\n$/, '');
    const parts = phrase.split('-');
    assert.equal(parts.length, 5, phrase);
    assert.ok(
      parts.slice(0, 4).every((w) => words.has(w)),
      phrase,
    );
    assert.match(parts[4], /^\d\d$/);
    assert.equal(engine.passwordStrength(phrase).score, 7);
  }
});
