#!/usr/bin/env node
// Writes the frozen vectors of the vault format. Run by hand, once, when the format itself gains
// a case (never by a test):   node tests/vectors/make-vectors.mjs
// Every byte that sealing would draw at random (salt, nonces, data key) and the clock are fixed,
// so the engine reproduces each record exactly; tests then check engine and CLI against these
// files byte for byte. Regenerating must give identical files: if it does not, the format has
// changed and stored vaults are at risk.
import { createHash } from 'node:crypto';
import { mkdirSync, writeFileSync } from 'node:fs';

import { FAST, engine, flipBit, sodium } from '../engine/support.mjs';
import { inputOf, sealRefused, sealWith as sealVector } from './vectors.mjs';

const HERE = new URL('./', import.meta.url);

/** Fixed "random" bytes: the start of SHA-256 over the vector's name and the field's name. */
function bytes(name, field, length) {
  return new Uint8Array(createHash('sha256').update(`${name}/${field}`).digest().subarray(0, length));
}

const hex = (b) => Buffer.from(b).toString('hex');

const SEALED = [
  {
    name: 'small-self',
    plaintext: 'meet at the old oak, 7pm',
    password: 'correct horse battery staple',
    mode: 'self',
    ...FAST,
  },
  {
    name: 'small-share-unicode',
    plaintext: 'Grüße ✓ 🦊\r\nline two\ttab "quoted" \\ back',
    password: 'crème brûlée 🍮 at dawn',
    mode: 'share',
    ...FAST,
  },
  {
    name: 'hundred-bytes',
    plaintext: 'x'.repeat(90) + ' 123456789',
    password: 'four words in a row',
    mode: 'self',
    ...FAST,
  },
  {
    name: 'byte-order-mark',
    plaintext: '\ufeffstarts with a byte-order mark',
    password: 'plain phrase here',
    mode: 'share',
    ...FAST,
  },
  {
    name: 'odd-memory',
    plaintext: 'two passes, 8.5 MiB',
    password: 'odd memory phrase',
    mode: 'self',
    opslimit: 2,
    memlimit: 8912896,
  },
  {
    name: 'long-message',
    plaintext: Array.from(
      { length: 80 },
      (_, i) => `line ${i}: the quick brown fox jumps over the lazy dog`,
    ).join('\n'),
    password: 'long message phrase',
    mode: 'self',
    ...FAST,
  },
  // The presets themselves. Strong and vault cost seconds in the engine: marked slow.
  {
    name: 'preset-quick',
    plaintext: 'quick lock',
    password: 'bake-clay-dove-east-42',
    mode: 'self',
    ...preset('quick'),
  },
  {
    name: 'preset-strong',
    plaintext: 'strong lock',
    password: 'bird-cliff-dawn-elm-07',
    mode: 'share',
    ...preset('strong'),
    slow: true,
  },
  {
    name: 'preset-vault',
    plaintext: 'vault lock',
    password: 'acre-boat-crew-deer-90',
    mode: 'self',
    ...preset('vault'),
    slow: true,
  },
  // Version 1: only opened by the app; sealed here so that old vaults stay covered.
  {
    name: 'v1-self',
    version: 1,
    plaintext: 'an older note',
    password: 'correct horse battery staple',
    mode: 'self',
    ...FAST,
  },
  {
    name: 'v1-share-unicode',
    version: 1,
    plaintext: 'alte Notiz — ✓',
    password: 'crème brûlée 🍮 at dawn',
    mode: 'share',
    ...FAST,
  },
];

function preset(key) {
  const { opslimit, memlimit } = engine.LOCK_PRESETS[key];
  return { opslimit, memlimit };
}

const CREATED_AT = '2026-03-14T15:09:26.535Z';

const sealWith = (inputs, version) => sealVector(engine, inputs, version);

function sealCase(c) {
  const inputs = {
    plaintext: c.plaintext,
    password: c.password,
    mode: c.mode,
    opslimit: c.opslimit,
    memlimit: c.memlimit,
    created_at: CREATED_AT,
    salt: hex(bytes(c.name, 'salt', 16)),
  };
  if (c.version === 1) inputs.nonce = hex(bytes(c.name, 'nonce', 24));
  else {
    inputs.wrap_nonce = hex(bytes(c.name, 'wrap_nonce', 24));
    inputs.content_nonce = hex(bytes(c.name, 'content_nonce', 24));
    inputs.vault_key = hex(bytes(c.name, 'vault_key', 32));
  }
  const record = sealWith(inputs, c.version ?? 2);
  const id = engine.computeEnvelopeId(record);
  const files = { file: `${c.name}.vault.json`, line: `${c.name}.line.txt`, sheet: `${c.name}.sheet.txt` };
  writeFileSync(new URL(`sealed/${files.file}`, HERE), engine.fileForm(record));
  writeFileSync(new URL(`sealed/${files.line}`, HERE), engine.vaultToText(record));
  const sheetName = engine.sheetFileName(new Date(CREATED_AT));
  writeFileSync(new URL(`sealed/${files.sheet}`, HERE), engine.buildRecoverySheet(record, sheetName, id));
  const opensTo = engine.decryptVault({ vault: record, password: c.password });
  return {
    name: c.name,
    version: c.version ?? 2,
    slow: c.slow === true,
    inputs,
    envelope_id: id,
    sheet_file_name: sheetName,
    opens_to: opensTo,
    files,
  };
}

// ---- opening: every sealed form, then the bad records ----

function outcome(input, phrase) {
  try {
    const vault = engine.parseVaultInput(input);
    return { message: engine.decryptVault({ vault, password: phrase }) };
  } catch (err) {
    return { error: err.message };
  }
}

function build() {
  mkdirSync(new URL('sealed/', HERE), { recursive: true });
  const sealed = SEALED.map(sealCase);
  const open = [];
  for (const v of sealed) {
    for (const form of ['file', 'line', 'sheet']) {
      open.push({
        name: `${v.name} (${form})`,
        input_file: `sealed/${v.files[form]}`,
        phrase: v.inputs.password,
        slow: v.slow,
        message: v.opens_to,
      });
    }
  }
  const small = sealed.find((v) => v.name === 'small-self');
  const smallV1 = sealed.find((v) => v.name === 'v1-self');
  const base = JSON.parse(engine.fileForm(sealWith(small.inputs, 2)));
  const baseV1 = JSON.parse(engine.fileForm(sealWith(smallV1.inputs, 1)));
  const phrase = small.inputs.password;

  const cases = [];
  // `wording: 'json'`: the text carries the JSON reader's own words (in parentheses), which are
  // each implementation's own; another implementation matches the rest only.
  const add = (name, input, opts = {}) =>
    cases.push({ name, input, phrase: opts.phrase ?? phrase, ...opts.extra });
  const edit = (fn, from = base) => {
    const r = structuredClone(from);
    fn(r);
    return JSON.stringify(r);
  };
  // Cases that each make one change to a copy of `from`: rows of [name, change, add's options].
  const addEdits = (rows, from = base) => {
    for (const [name, change, opts] of rows) add(name, edit(change, from), opts);
  };
  const b64 = (b) => engine.b64urlEncode(b);

  // Reading the three forms.
  add('empty input', '');
  add('only white space', ' \t\r\n\u00a0\u3000\ufeff');
  add('garbage', 'hello there');
  add('lower-case prefix', 'zmt-vault-v2.' + engine.vaultToText(base).slice(13));
  add('prefix alone', 'ZMT-VAULT-V2.', { extra: { wording: 'json' } });
  add(
    'prefix with a line break inside',
    engine.vaultToText(base).slice(0, 40) + '\n' + engine.vaultToText(base).slice(40),
  );
  add('prefix with padding', engine.vaultToText(base) + '=');
  add('prefix over bytes that are not UTF-8', 'ZMT-VAULT-V2.' + b64(Uint8Array.of(0x7b, 0xc0, 0x80, 0x7d)));
  add('prefix over text that is not JSON', 'ZMT-VAULT-V2.' + b64(engine.utf8('{"schema":')), {
    extra: { wording: 'json' },
  });
  add('version 2 record behind the version 1 prefix', 'ZMT-VAULT-V1.' + engine.vaultToText(base).slice(13));
  add('line form inside white space', '\n\u00a0 ' + engine.vaultToText(base) + '\u3000\r\n');
  add(
    'line form with a leading byte-order mark inside',
    'ZMT-VAULT-V2.' + b64(engine.utf8('\ufeff' + engine.canonicalJSON(base))),
  );
  add('markers around nothing', '----- BEGIN VASKEL VAULT ----------- END VASKEL VAULT -----');
  add(
    'markers around broken JSON',
    'x\n----- BEGIN VASKEL VAULT -----\n{"schema":\n----- END VASKEL VAULT -----\n',
  );
  add(
    'markers around a record',
    'notes\n----- BEGIN VASKEL VAULT -----\n' +
      engine.fileForm(base) +
      '\n----- END VASKEL VAULT -----\ntrailer',
  );
  add(
    'end marker before begin marker',
    '----- END VASKEL VAULT -----\n' + engine.fileForm(base) + '\n----- BEGIN VASKEL VAULT -----',
  );
  add('JSON with a trailing comma', engine.fileForm(base).replace(/\n}$/, ',\n}'));
  add('JSON with a comment', '// note\n' + engine.fileForm(base));
  add('JSON with single quotes', "{'schema':'VASKEL-VAULT-V2'}");

  // Dispatch and structure.
  for (const [label, text] of [
    ['number', '5'],
    ['null', 'null'],
    ['false', 'false'],
    ['text', '"VASKEL-VAULT-V2"'],
  ]) {
    add(`a JSON ${label} as the vault`, text);
  }
  add('an array as the vault', '[1,2]');
  addEdits([
    ['no schema', (r) => delete r.schema],
    ['unknown schema', (r) => (r.schema = 'VASKEL-VAULT-V3')],
    ['schema in lower case', (r) => (r.schema = 'vaskel-vault-v2')],
    ['schema as a number', (r) => (r.schema = 2e21)],
    ['schema as an array', (r) => (r.schema = ['a', null, 1.5, [true, {}]])],
    ['schema as an object', (r) => (r.schema = { a: 1 })],
    ['schema holding a NUL and an escape', (r) => (r.schema = 'V\u0000\u001b[2J')],
    ['version holding a lone surrogate', (r) => (r.version = '0.28.1\ud800')],
    ['extra member holding a lone surrogate still opens', (r) => (r.note = '\udc00\ud800')],
    ['version missing', (r) => delete r.version],
    ['version missing and no phrase', (r) => delete r.version, { phrase: '' }],
    ['created_at a number', (r) => (r.created_at = 20260314)],
    ['mode in capitals', (r) => (r.mode = 'SELF')],
    ['kdf missing', (r) => delete r.kdf],
    ['kdf null', (r) => (r.kdf = null)],
    ['kdf a text', (r) => (r.kdf = 'argon2id')],
    ['kdf an array', (r) => (r.kdf = [])],
    ['kdf algorithm argon2i', (r) => (r.kdf.algorithm = 'argon2i')],
    ['kdf algorithm missing', (r) => delete r.kdf.algorithm],
    ['kdf algorithm null', (r) => (r.kdf.algorithm = null)],
    ['opslimit as the text "1"', (r) => (r.kdf.opslimit = '1')],
    ['opslimit 0', (r) => (r.kdf.opslimit = 0)],
    ['opslimit 11', (r) => (r.kdf.opslimit = 11)],
    ['memlimit one byte short', (r) => (r.kdf.memlimit = 8388607)],
    ['memlimit one byte over', (r) => (r.kdf.memlimit = 268435457)],
    ['memlimit null', (r) => (r.kdf.memlimit = null)],
    ['salt a number', (r) => (r.kdf.salt = 16)],
    ['wrap missing', (r) => delete r.wrap],
    ['wrap null', (r) => (r.wrap = null)],
    ['wrap 0', (r) => (r.wrap = 0)],
    ['wrap the empty text', (r) => (r.wrap = '')],
    ['wrap a text', (r) => (r.wrap = 'XChaCha20-Poly1305')],
    ['wrap an array', (r) => (r.wrap = ['XChaCha20-Poly1305'])],
    ['wrap true', (r) => (r.wrap = true)],
    ['wrap algorithm in lower case', (r) => (r.wrap.algorithm = 'xchacha20-poly1305')],
    ['wrap nonce missing', (r) => delete r.wrap.nonce],
    ['wrapped key a number', (r) => (r.wrap.wrapped_key = 5)],
    ['content null', (r) => (r.content = null)],
    ['content algorithm missing', (r) => delete r.content.algorithm],
    ['content nonce missing', (r) => delete r.content.nonce],
    ['content ciphertext missing', (r) => delete r.content.ciphertext],
  ]);
  add('no phrase', JSON.stringify(base), { phrase: '' });

  // Decoding and lengths, all before the derivation.
  addEdits([
    ['salt with padding', (r) => (r.kdf.salt += '==')],
    ['salt with a space', (r) => (r.kdf.salt = r.kdf.salt.slice(0, 10) + ' ' + r.kdf.salt.slice(11))],
    ['salt with a character outside ASCII', (r) => (r.kdf.salt = 'é' + r.kdf.salt.slice(1))],
    ['salt with a one-character final group', (r) => (r.kdf.salt = r.kdf.salt + 'AAA')],
    ['salt with non-zero spare bits', (r) => (r.kdf.salt = r.kdf.salt.slice(0, 21) + 'B')],
    ['wrap nonce bad', (r) => (r.wrap.nonce = '+' + r.wrap.nonce.slice(1))],
    ['ciphertext bad', (r) => (r.content.ciphertext = r.content.ciphertext + '/')],
    ['salt of 15 bytes', (r) => (r.kdf.salt = b64(new Uint8Array(15)))],
    ['wrap nonce of 23 bytes', (r) => (r.wrap.nonce = b64(new Uint8Array(23)))],
    ['content nonce of 25 bytes', (r) => (r.content.nonce = b64(new Uint8Array(25)))],
    ['wrapped key of 47 bytes', (r) => (r.wrap.wrapped_key = b64(new Uint8Array(47)))],
    ['empty ciphertext', (r) => (r.content.ciphertext = '')],
  ]);
  // 1 MiB + 1 byte is written as a pattern (@BIG@: "A" times count) to keep the file small.
  cases.push({
    name: 'ciphertext one byte over 1 MiB',
    input: edit((r) => (r.content.ciphertext = '@BIG@')),
    expand: { '@BIG@': ['A', Math.ceil((1048577 * 4) / 3)] },
    phrase,
  });
  cases.push({
    name: 'ciphertext of exactly 1 MiB reaches decryption',
    input: edit((r) => (r.content.ciphertext = '@BIG@')),
    expand: { '@BIG@': ['A', Math.ceil((1048576 * 4) / 3)] },
    phrase,
  });

  // The derivation and the two tags.
  add('wrong phrase', JSON.stringify(base), { phrase: 'correct horse battery stapler' });
  addEdits([
    ['fractional opslimit', (r) => (r.kdf.opslimit = 1.5)],
    ['fractional memlimit', (r) => (r.kdf.memlimit = 8388608.5)],
  ]);
  add(
    'opslimit written 1.0 still opens',
    engine.fileForm(base).replace('"opslimit": 1,', '"opslimit": 1.0,'),
  );
  add(
    'opslimit written 10e-1 still opens',
    JSON.stringify(base).replace('"opslimit":1,', '"opslimit":10e-1,'),
  );
  add('members reordered still open', JSON.stringify(Object.fromEntries(Object.entries(base).reverse())));
  add(
    'extra members are ignored',
    edit((r) => ((r.note = 'not bound'), (r.kdf.extra = [1, 2]), (r.wrap.x = null))),
  );
  // Nesting: the record is one level, so an extra member may nest the rest of the limit. Long runs
  // of brackets are written as patterns (@OPEN@, @CLOSE@), as for the big ciphertext below.
  const nested = (levels, from = base) => {
    const text = edit((r) => (r.deep = '@DEEP@'), from).replace('"@DEEP@"', '@OPEN@0@CLOSE@');
    return { text, expand: { '@OPEN@': ['[', levels], '@CLOSE@': [']', levels] } };
  };
  const limit = engine.MAX_NESTING_DEPTH;
  for (const [name, levels] of [
    ['extra member nested to the deepest level allowed still opens', limit - 1],
    ['extra member nested one level too deep', limit],
    ['extra member nested 5000 levels deep', 5000],
  ]) {
    const { text, expand } = nested(levels);
    cases.push({ name, input: text, expand, phrase });
  }
  {
    const { text, expand } = nested(limit);
    cases.push({
      name: 'sheet whose record nests one level too deep',
      input: `notes\n${engine.SHEET_BEGIN}\n${text}\n${engine.SHEET_END}\n`,
      expand,
      phrase,
    });
  }
  add(
    'single-line text whose record nests one level too deep',
    'ZMT-VAULT-V2.' + b64(engine.utf8(inputOf({ input: nested(limit).text, expand: nested(limit).expand }))),
  );
  cases.push({
    name: 'a paste of 200000 nested arrays',
    input: '@OPEN@@CLOSE@',
    expand: { '@OPEN@': ['[', 200000], '@CLOSE@': [']', 200000] },
    phrase,
  });
  add(
    'repeated key: the last one counts',
    JSON.stringify(base).replace('"mode":"self"', '"mode":"share","mode":"self"'),
  );
  add(
    'repeated key: a wrong last one',
    JSON.stringify(base).replace('"mode":"self"', '"mode":"self","mode":"share"'),
  );
  addEdits([
    ['mode changed', (r) => (r.mode = 'share')],
    ['created_at changed', (r) => (r.created_at = '2026-03-14T15:09:26.536Z')],
    ['version changed', (r) => (r.version = '0.28.2')],
    ['opslimit changed', (r) => (r.kdf.opslimit = 2)],
    ['salt changed', (r) => (r.kdf.salt = flipBit(r.kdf.salt))],
    ['wrap nonce changed', (r) => (r.wrap.nonce = flipBit(r.wrap.nonce))],
    ['wrapped key changed', (r) => (r.wrap.wrapped_key = flipBit(r.wrap.wrapped_key, 47))],
    ['content nonce changed', (r) => (r.content.nonce = flipBit(r.content.nonce, 5))],
    ['ciphertext changed', (r) => (r.content.ciphertext = flipBit(r.content.ciphertext, 3))],
    ['ciphertext shorter than a tag', (r) => (r.content.ciphertext = b64(new Uint8Array(10)))],
  ]);
  add('content that is not UTF-8', notUtf8(small.inputs, base));

  // Version 1.
  add('v1 wrong phrase', JSON.stringify(baseV1), { phrase: 'nope' });
  addEdits(
    [
      ['v1 aead missing', (r) => delete r.aead],
      ['v1 aead algorithm wrong', (r) => (r.aead.algorithm = 'AES-GCM')],
      ['v1 aead nonce missing', (r) => delete r.aead.nonce],
      ['v1 ciphertext missing', (r) => delete r.aead.ciphertext],
      ['v1 nonce of 23 bytes', (r) => (r.aead.nonce = b64(new Uint8Array(23)))],
      ['v1 ciphertext changed', (r) => (r.aead.ciphertext = flipBit(r.aead.ciphertext, 2))],
    ],
    baseV1,
  );
  add(
    'v1 with wrap and content instead of aead',
    edit((r) => (r.schema = 'VASKEL-VAULT-V1')),
  );
  add(
    'v2 with aead instead of wrap',
    edit((r) => (r.schema = 'VASKEL-VAULT-V2'), baseV1),
  );

  for (const c of cases) Object.assign(c, outcome(inputOf(c), c.phrase));
  return { sealed, open: [...open, ...cases] };
}

/** A sound version 2 record whose content decrypts to bytes that are not UTF-8. */
function notUtf8(inputs, base) {
  const r = structuredClone(base);
  const aad = engine.buildAADV2(r);
  const key = Uint8Array.from(Buffer.from(inputs.vault_key, 'hex'));
  const nonce = Uint8Array.from(Buffer.from(inputs.content_nonce, 'hex'));
  const sealed = sodium.crypto_aead_xchacha20poly1305_ietf_encrypt(
    Uint8Array.of(0x68, 0xff, 0x69),
    aad,
    null,
    nonce,
    key,
  );
  r.content.ciphertext = engine.b64urlEncode(sealed);
  return JSON.stringify(r);
}

// ---- texts that are not well-formed Unicode ----
// A message or phrase may hold an unpaired UTF-16 surrogate; it is encoded as U+FFFD. Those texts
// are stored as JSON texts (`*_json`) that each implementation reads with its own vault reader:
// a general JSON library would refuse the lone escapes.

const SURROGATE_SEALED = [
  {
    name: 'lone-surrogates',
    plaintext: 'high \ud800 low \udfff pair \ud83e\udd8a',
    password: 'four words \udbff with gaps',
    also: ['four words \ufffd with gaps', 'four words \udc00 with gaps'],
    mode: 'self',
    ...FAST,
  },
  {
    name: 'v1-lone-surrogates',
    version: 1,
    plaintext: 'old \udc00 note',
    password: 'older \ud800 phrase here',
    also: ['older \ufffd phrase here'],
    mode: 'share',
    ...FAST,
  },
];

const SURROGATE_STRENGTH = [
  '\ud800',
  '\ud800\ud800\ud800abcdefghijkl',
  '\ud800\udbff\udbfeabcdefghijkl',
  'abcd\ud800efgh ijkl mnop',
  '\udfff\udfff-bake-clay-dove-east',
];

function surrogateCase(c) {
  const { also, ...rest } = c;
  const entry = sealCase(rest);
  const { plaintext, password, ...others } = entry.inputs;
  return {
    name: entry.name,
    version: entry.version,
    inputs: { plaintext_json: JSON.stringify(plaintext), password_json: JSON.stringify(password), ...others },
    envelope_id: entry.envelope_id,
    sheet_file_name: entry.sheet_file_name,
    opens_to: entry.opens_to,
    files: entry.files,
    opens_with_json: [password, ...also].map((p) => JSON.stringify(p)),
  };
}

function surrogates() {
  return {
    about: [
      'Texts holding unpaired UTF-16 surrogates. Each *_json value is a JSON text to be read with the',
      "implementation's own vault reader. Sealing encodes each lone surrogate as U+FFFD, so opens_to",
      'has U+FFFD in its place and every phrase of opens_with_json opens the vault; the strength score',
      'counts a lone surrogate as one code unit of the class other.',
    ],
    seal: SURROGATE_SEALED.map(surrogateCase),
    strength: SURROGATE_STRENGTH.map((phrase) => ({
      phrase_json: JSON.stringify(phrase),
      ...engine.passwordStrength(phrase),
    })),
  };
}

// ---- sealing refusals ----
// Inputs a sealer must refuse, each paired to make the order show: every case also breaks a later
// test, which must not be the one reported. Byte fields not given are drawn at random.

const BIG = 262145;
const REFUSALS = [
  { name: 'empty message before empty phrase and bad mode', plaintext: '', password: '', mode: 'x' },
  { name: 'empty phrase before bad mode and short salt', password: '', mode: 'x', salt: 3 },
  { name: 'mode is case-sensitive', mode: 'Self', salt: 3 },
  { name: 'empty mode', mode: '' },
  { name: 'salt of 15 bytes before a short wrap nonce', salt: 15, wrap_nonce: 23 },
  { name: 'empty salt', salt: 0 },
  { name: 'wrap nonce of 23 bytes', wrap_nonce: 23, content_nonce: 1 },
  { name: 'content nonce of 25 bytes', content_nonce: 25, vault_key: 1 },
  { name: 'vault key of 31 bytes before costs', vault_key: 31, opslimit: 99 },
  { name: 'opslimit 11 before memlimit', opslimit: 11, memlimit: 1 },
  { name: 'memlimit one byte short', memlimit: 8388607 },
  { name: 'memlimit one byte over, before the size', memlimit: 268435457, repeat: ['x', BIG] },
  { name: 'a zero opslimit is the default', opslimit: 0, memlimit: 268435457 },
  { name: 'message one byte over', repeat: ['x', BIG] },
  { name: 'message counted in UTF-8 bytes', repeat: ['\u20ac', 87382] },
  { name: 'version 1: nonce of 12 bytes', version: 1, nonce: 12 },
  { name: 'version 1: salt before nonce', version: 1, salt: 12, nonce: 12 },
  { name: 'version 1: no version 2 fields', version: 1, wrap_nonce: 3, vault_key: 3, opslimit: 11 },
];

function refusal(c) {
  const inputs = {
    ...(c.repeat ? { plaintext_repeat: c.repeat } : { plaintext: c.plaintext ?? 'a message' }),
    password: c.password ?? 'a fine long phrase here',
    mode: c.mode ?? 'self',
    opslimit: c.opslimit ?? FAST.opslimit,
    memlimit: c.memlimit ?? FAST.memlimit,
  };
  for (const field of ['salt', 'wrap_nonce', 'content_nonce', 'vault_key', 'nonce']) {
    if (c[field] !== undefined) inputs[field] = hex(bytes(c.name, field, c[field]));
  }
  let error = null;
  try {
    sealRefused(engine, inputs, c.version ?? 2);
  } catch (e) {
    error = e.message;
  }
  if (error === null) throw new Error(`${c.name}: sealed`);
  return { name: c.name, version: c.version ?? 2, inputs, error };
}

function refusals() {
  return {
    about: [
      'Sealing inputs that must be refused, each with the exact error. plaintext_repeat is [text,',
      'count]: the text repeated count times. A byte field (hex) that is absent is drawn at random;',
      'an opslimit or memlimit of 0 means the default. gate: the app seals only a phrase whose',
      'strength score is at least min_score, and refuses a weaker one with message, before these.',
    ],
    gate: { min_score: engine.MIN_STRENGTH_SCORE, message: engine.MESSAGES.tooWeakToLock },
    cases: REFUSALS.map(refusal),
  };
}

const { sealed, open } = build();
writeFileSync(new URL('sealed.json', HERE), JSON.stringify(sealed, null, 2) + '\n');
writeFileSync(new URL('open.json', HERE), JSON.stringify(open, null, 2) + '\n');
writeFileSync(new URL('surrogates.json', HERE), JSON.stringify(surrogates(), null, 2) + '\n');
writeFileSync(new URL('refusals.json', HERE), JSON.stringify(refusals(), null, 2) + '\n');
console.log(`${sealed.length} sealed vectors, ${open.length} opening cases`);
