import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { test } from 'node:test';

import identity from '../../ui/identity.json' with { type: 'json' };
import { engine, seal, sealV1, clone, failure } from './support.mjs';

const {
  parseVaultInput,
  vaultToText,
  buildRecoverySheet,
  computeEnvelopeId,
  canonicalJSON,
  fileForm,
  decryptVault,
  SITE_HOST,
} = engine;
const PHRASE = 'correct horse battery staple';
const NOT_PARSED = 'Could not parse vault. Drop the .vault.json file or the recovery sheet .txt file.';
const SHEET_BROKEN = 'Recovery sheet found but the embedded vault JSON is malformed';
const BEGIN = '----- BEGIN VASKEL VAULT -----';
const END = '----- END VASKEL VAULT -----';

test('all three text forms of both versions read back to the same record and open', () => {
  for (const [vault, message] of [
    [seal({ plaintext: 'v2 ✓' }), 'v2 ✓'],
    [sealV1({ plaintext: 'v1 ✓' }), 'v1 ✓'],
  ]) {
    const id = computeEnvelopeId(vault);
    const forms = [
      fileForm(vault),
      vaultToText(vault),
      buildRecoverySheet(vault, 'vault-2026-12-15.vault.json', id),
      `\n\u00a0 ${vaultToText(vault)}\u3000\r\n`,
      `${BEGIN}\n${fileForm(vault)}\n${END}`,
    ];
    for (const text of forms) {
      const read = parseVaultInput(text);
      assert.equal(canonicalJSON(read), canonicalJSON(vault));
      assert.equal(decryptVault({ vault: read, password: PHRASE }), message);
    }
  }
});

test('the single-line form: prefix by schema, then base64url of the canonical JSON', () => {
  const v2 = seal();
  const text = vaultToText(v2);
  assert.match(text, /^ZMT-VAULT-V2\.[A-Za-z0-9_-]+$/);
  assert.equal(Buffer.from(text.slice(13), 'base64url').toString('utf8'), canonicalJSON(v2));
  assert.match(vaultToText(sealV1()), /^ZMT-VAULT-V1\./);
  assert.match(vaultToText({ schema: 'other' }), /^ZMT-VAULT-V2\./);
  // The prefix is not compared with the schema inside.
  const swapped = 'ZMT-VAULT-V1.' + text.slice(13);
  assert.equal(parseVaultInput(swapped).schema, 'VASKEL-VAULT-V2');
});

test('reading: each failure has its message, and only the right texts count as a form', () => {
  const vault = seal();
  const line = vaultToText(vault);
  const cases = [
    [undefined, 'Paste a vault first'],
    [' \t\r\n\u00a0\u2028\ufeff\u3000', 'Paste a vault first'],
    [`${BEGIN}${END}`, SHEET_BROKEN],
    [`${BEGIN}\n{"a":1,}\n${END}`, SHEET_BROKEN],
    ['----- BEGIN VASKEL VAULT ----- END VASKEL VAULT -----', SHEET_BROKEN],
    [`${END}\n${fileForm(vault)}\n${BEGIN}`, NOT_PARSED],
    [`${END}\n{}`, NOT_PARSED],
    [`${line.slice(0, 40)}\n${line.slice(40)}`, 'Vault text format is invalid'],
    [`${line}=`, 'Vault text format is invalid'],
    [line.toLowerCase(), NOT_PARSED],
    ['{"schema": "x",}', NOT_PARSED],
    ["{'a': 1}", NOT_PARSED],
    ['hello', NOT_PARSED],
  ];
  for (const [input, message] of cases) {
    assert.equal(
      failure(() => parseVaultInput(input)),
      message,
      JSON.stringify(input)?.slice(0, 60),
    );
  }
  // Behind a prefix a payload that is not UTF-8 or not JSON is told as damage in the user's terms,
  // never in the decoder's or parser's own words.
  const COPY = 'Copy the whole vault text again from where it was shared.';
  assert.equal(
    failure(() => parseVaultInput('ZMT-VAULT-V1._w')),
    `The vault text is damaged: its content is not UTF-8 text. ${COPY}`,
  );
  for (const input of ['ZMT-VAULT-V2.', 'ZMT-VAULT-V2.' + Buffer.from('{"a":').toString('base64url')]) {
    const message = failure(() => parseVaultInput(input));
    assert.match(
      message,
      /^The vault text is damaged: its content is not a complete vault record \(.+\)\. Copy the whole/,
      message,
    );
  }
});

test('reading accepts any JSON value, keeps the last repeated key, and a BOM behind a prefix', () => {
  assert.equal(parseVaultInput(' 5 '), 5);
  assert.equal(parseVaultInput('"text"'), 'text');
  assert.deepEqual(parseVaultInput('{"a":1,"a":2}'), { a: 2 });
  const withBom = 'ZMT-VAULT-V2.' + Buffer.from('\ufeff{"schema":"s"}').toString('base64url');
  assert.deepEqual(parseVaultInput(withBom), { schema: 's' });
  // Text around the markers does not matter; the first begin marker and first end marker are used.
  assert.deepEqual(parseVaultInput(`junk ${BEGIN} {"n": 1} ${END} ${BEGIN} {"n": 2} ${END}`), { n: 1 });
});

test('recovery sheet: exact lines for a version 2 record with a 100-byte message', () => {
  const vault = seal({ plaintext: 'm'.repeat(100), mode: 'share' });
  vault.kdf.memlimit = 100663296; // only shown: the sheet never opens the vault
  const id = computeEnvelopeId(vault);
  const sheet = buildRecoverySheet(vault, 'vault-2026-12-15.vault.json', id);
  assert.ok(sheet.endsWith('=\n') && !sheet.endsWith('\n\n'));
  const lines = sheet.slice(0, -1).split('\n');
  assert.equal(lines.length, 109);
  assert.equal(vault.content.ciphertext.length, 155);
  const expectHead = [
    '='.repeat(54),
    'VASKEL VAULT  RECOVERY SHEET',
    '='.repeat(54),
    '',
    `Locked at: ${vault.created_at}`,
    `Made on:   ${SITE_HOST}/chat`,
    '',
    '-'.repeat(54),
    'TO OPEN THIS LATER, YOU NEED TWO THINGS:',
    '-'.repeat(54),
    '',
    '  1. THE LOCKED BOX FILE',
    '     File name:  vault-2026-12-15.vault.json',
  ];
  assert.deepEqual(lines.slice(0, 13), expectHead);
  assert.equal(lines[28], `      ${id}`);
  assert.equal(lines[30], '  Box style:         VASKEL-VAULT-V2');
  assert.equal(lines[31], `  Made by version:   ${identity.version}`);
  assert.equal(lines[32], '  Mode:              share with someone');
  assert.equal(lines[35], '      Wrap (vault key): XChaCha20-Poly1305 (24-byte nonce, 16-byte tag)');
  assert.equal(lines[36], '      Content:          XChaCha20-Poly1305 (24-byte nonce, 16-byte tag)');
  assert.equal(lines[37], '      Phrase mix:    argon2id (work units 1, memory 96 MiB)');
  assert.equal(lines[40], `      ${vault.kdf.salt}`);
  assert.equal(lines[46], `      ${vault.wrap.wrapped_key}`);
  const ct = vault.content.ciphertext;
  const at = lines.indexOf('  Encrypted message (ciphertext, base64url):');
  assert.deepEqual(
    lines.slice(at + 1, at + 4),
    [ct.slice(0, 64), ct.slice(64, 128), ct.slice(128)].map((p) => `      ${p}`),
  );
  assert.equal(lines[at + 4], '');
  assert.ok(lines.includes(`  1. Go to:    https://${SITE_HOST}/chat`));
  assert.ok(lines.includes('  4. Click "Open it!"'));
  assert.ok(lines.includes(`  1. Go to:    https://${SITE_HOST}/verify`));
  const begin = lines.indexOf(BEGIN);
  assert.deepEqual(lines.slice(begin + 1, begin + 23), fileForm(vault).split('\n'));
  assert.equal(lines[begin + 23], END);
  assert.equal(lines.at(-1), '='.repeat(54));
  assert.ok(!sheet.includes(PHRASE));
});

test('recovery sheet of a version 1 record: encryption and nonce lines in place of the wrap', () => {
  const vault = sealV1({ mode: 'self', memlimit: 8388608 + 524288 }); // 8.5 MiB rounds up to 9
  const lines = buildRecoverySheet(vault, 'f', 'id').split('\n');
  assert.ok(lines.includes('  Mode:              just for yourself'));
  assert.ok(lines.includes('      Encryption:    XChaCha20-Poly1305 (24-byte nonce, 16-byte tag)'));
  assert.ok(lines.includes('      Phrase mix:    argon2id (work units 1, memory 9 MiB)'));
  assert.ok(lines.includes('  Your secret number (nonce, base64url):'));
  assert.ok(!lines.some((l) => l.includes('Wrap')));
});

test('envelope ID: 64 lowercase hex digits of SHA-256, changing with any member', () => {
  const vault = seal();
  const id = computeEnvelopeId(vault);
  assert.match(id, /^[0-9a-f]{64}$/);
  const expected = createHash('sha256').update(canonicalJSON(vault), 'utf8').digest('hex');
  assert.equal(id, expected);
  const changed = clone(vault);
  changed.content.ciphertext = changed.content.ciphertext.replace(/.$/, (c) => (c === 'A' ? 'Q' : 'A'));
  assert.notEqual(computeEnvelopeId(changed), id);
  assert.equal(computeEnvelopeId(Object.fromEntries(Object.entries(vault).reverse())), id);
});

test('suggested file names carry the time stamp of the save; the sheet name the date only', () => {
  const when = new Date(Date.UTC(2026, 11, 5, 7, 8, 9, 45));
  assert.equal(engine.fileStamp(when), '2026-12-05_07-08-09-045');
  assert.equal(engine.vaultFileName(when), 'vault-2026-12-05_07-08-09-045.vault.json');
  assert.equal(engine.recoverySheetFileName(when), 'vault-recovery-2026-12-05_07-08-09-045.txt');
  assert.equal(engine.sheetFileName(when), 'vault-2026-12-05.vault.json');
});

test('the input limit is the largest valid vault in any form plus a margin, in whole MiB', () => {
  // The largest vault that opening accepts: a ciphertext of exactly the limit.
  const record = seal();
  record.content.ciphertext = engine.b64urlEncode(new Uint8Array(engine.MAX_CIPHERTEXT_BYTES));
  const sheet = buildRecoverySheet(record, engine.sheetFileName(), computeEnvelopeId(record));
  const forms = { file: fileForm(record), line: vaultToText(record), sheet };
  const bytes = (text) => Buffer.byteLength(text, 'utf8');
  const largest = Math.max(...Object.values(forms).map(bytes));
  assert.equal(largest, bytes(sheet), 'the sheet carries the ciphertext twice');
  const MiB = 1048576;
  const margin = 64 * 1024;
  assert.equal(engine.MAX_INPUT_BYTES, Math.ceil((largest + margin) / MiB) * MiB);
  // Each form at its largest still reads back; saving the sheet fits the bridge with its escapes.
  for (const [name, text] of Object.entries(forms)) {
    assert.equal(canonicalJSON(parseVaultInput(text)), canonicalJSON(record), name);
  }
  const save = JSON.stringify({ payload: { filename: engine.recoverySheetFileName(), text: sheet } });
  assert.ok(bytes(save) <= engine.MAX_INPUT_BYTES, `${bytes(save)} bytes to save the largest sheet`);
});

test('nesting is counted outside strings only, and the limit is refused before JSON.parse', () => {
  const limit = engine.MAX_NESTING_DEPTH;
  const nest = (levels, inner = '') => '['.repeat(levels) + inner + ']'.repeat(levels);
  const TOO_DEEP = `Vault malformed: nested deeper than ${limit} levels`;
  // [text, refused?]
  const cases = [
    [nest(limit), false],
    [nest(limit + 1), true],
    [`{"a":${nest(limit - 1)}}`, false],
    [`{"a":${nest(limit)}}`, true],
    [nest(1, `"${'['.repeat(500)}"`), false],
    [nest(1, `"\\"[[[[",${nest(limit - 1)}`), false],
    [nest(1, '"\\\\"') + nest(limit + 1), true],
    [']' + nest(limit + 1), false],
  ];
  for (const [text, refused] of cases) {
    let got;
    try {
      parseVaultInput(text);
      got = 'read';
    } catch (err) {
      got = err.message;
    }
    if (refused) assert.equal(got, TOO_DEEP, text.slice(0, 80));
    else assert.notEqual(got, TOO_DEEP, text.slice(0, 80));
  }
  // Far past any stack: refused at once, not "Maximum call stack size exceeded".
  assert.throws(() => parseVaultInput('['.repeat(1e6)), { message: TOO_DEEP });
});
