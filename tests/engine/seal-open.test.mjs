import assert from 'node:assert/strict';
import { test } from 'node:test';

import identity from '../../ui/identity.json' with { type: 'json' };
import { engine, FAST, seal, sealV1, clone, flipBit, failure } from './support.mjs';
import { HANG_GUARD_MS } from '../support/hang-guard.mjs';

const { encryptVault, decryptVault, decryptVaultV2, b64urlEncode, b64urlDecode } = engine;
const PHRASE = 'correct horse battery staple';
const WRONG = 'Could not decrypt: wrong phrase or tampered vault';
const TAMPERED = 'Could not decrypt: vault content was tampered with';

const bytes = (n, fill = 7) => new Uint8Array(n).fill(fill);

test('a sealed version 2 record has the written shape and opens again', () => {
  const vault = seal({ plaintext: 'héllo\n😀 <b>', mode: 'share' });
  assert.deepEqual(Object.keys(vault), ['schema', 'version', 'created_at', 'mode', 'kdf', 'wrap', 'content']);
  assert.deepEqual(Object.keys(vault.kdf), ['algorithm', 'opslimit', 'memlimit', 'salt']);
  assert.deepEqual(Object.keys(vault.wrap), ['algorithm', 'nonce', 'wrapped_key']);
  assert.deepEqual(Object.keys(vault.content), ['algorithm', 'nonce', 'ciphertext']);
  assert.equal(vault.schema, 'VASKEL-VAULT-V2');
  assert.equal(vault.version, identity.version);
  assert.match(vault.created_at, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  assert.equal(vault.kdf.salt.length, 22);
  assert.equal(vault.wrap.nonce.length, 32);
  assert.equal(vault.wrap.wrapped_key.length, 64);
  assert.equal(vault.content.nonce.length, 32);
  assert.equal(b64urlDecode(vault.content.ciphertext).length, engine.utf8('héllo\n😀 <b>').length + 16);
  assert.equal(decryptVault({ vault, password: PHRASE }), 'héllo\n😀 <b>');
  // Through text and back, as a file would travel.
  assert.equal(decryptVault({ vault: JSON.parse(JSON.stringify(vault)), password: PHRASE }), 'héllo\n😀 <b>');
});

test('given salt and nonces are used as they are; drawn ones differ per seal', () => {
  const salt = bytes(16, 1);
  const wrapNonce = bytes(24, 2);
  const vault = seal({ salt, wrapNonce });
  assert.equal(vault.kdf.salt, b64urlEncode(salt));
  assert.equal(vault.wrap.nonce, b64urlEncode(wrapNonce));
  const again = seal({ salt, wrapNonce });
  assert.notEqual(again.content.nonce, vault.content.nonce);
  assert.notEqual(again.content.ciphertext, vault.content.ciphertext);
  const a = seal();
  const b = seal();
  assert.notEqual(a.kdf.salt, b.kdf.salt);
  assert.notEqual(a.wrap.wrapped_key, b.wrap.wrapped_key);
});

test('a given vault key is wiped in place, also when sealing fails', () => {
  const vaultKey = bytes(32, 9);
  const contentNonce = bytes(24, 3);
  const vault = seal({ vaultKey, contentNonce });
  assert.deepEqual(vaultKey, new Uint8Array(32));
  assert.equal(vault.content.nonce, b64urlEncode(contentNonce));
  const other = bytes(32, 9);
  assert.equal(
    failure(() => seal({ vaultKey: other, plaintext: '' })),
    'Type a message before encrypting',
  );
  assert.deepEqual(other, new Uint8Array(32));
});

test('sealing tests run in order, each with its message', () => {
  const cases = [
    [{ plaintext: '' }, 'Type a message before encrypting'],
    [{ plaintext: 5, password: '' }, 'Type a message before encrypting'],
    [{ password: '' }, 'Type a phrase before encrypting'],
    [{ password: null, mode: 'x' }, 'Type a phrase before encrypting'],
    [{ mode: 'Self' }, 'Pick a mode first'],
    [{ mode: undefined, salt: bytes(3) }, 'Pick a mode first'],
    [{ salt: bytes(15) }, 'Invalid salt (must be 16 bytes)'],
    [{ salt: new Uint8Array(0) }, 'Invalid salt (must be 16 bytes)'],
    [{ salt: [...bytes(16)] }, 'Invalid salt (must be 16 bytes)'],
    [{ wrapNonce: bytes(23), contentNonce: bytes(1) }, 'Invalid wrap nonce (must be 24 bytes)'],
    [{ contentNonce: bytes(25), vaultKey: bytes(1) }, 'Invalid content nonce (must be 24 bytes)'],
    [{ vaultKey: bytes(31), opslimit: 99 }, 'Invalid vault_key (must be 32 bytes)'],
    [{ opslimit: 11, memlimit: 1 }, 'opslimit out of range'],
    [{ opslimit: -1 }, 'opslimit out of range'],
    [{ memlimit: 8388607 }, 'memlimit out of range'],
    [{ memlimit: 268435457, plaintext: 'x'.repeat(262145) }, 'memlimit out of range'],
    [{ plaintext: 'x'.repeat(262145) }, 'Message too large (max 256 KiB)'],
    [{ plaintext: '\u20ac'.repeat(100000) }, 'Message too large (max 256 KiB)'],
    [{ opslimit: 1.5 }, 'opsLimit must be an unsigned integer'],
  ];
  for (const [overrides, message] of cases) {
    assert.equal(
      failure(() => seal(overrides)),
      message,
      JSON.stringify(Object.keys(overrides)),
    );
  }
  assert.equal(
    failure(() => encryptVault(undefined)),
    'Type a message before encrypting',
  );
});

test('version 1 sealing has its own nonce test and skips the version 2 ones', () => {
  assert.equal(
    failure(() => sealV1({ nonce: bytes(12) })),
    'Invalid nonce (must be 24 bytes)',
  );
  assert.equal(
    failure(() => sealV1({ salt: bytes(12), nonce: bytes(12) })),
    'Invalid salt (must be 16 bytes)',
  );
  assert.equal(
    failure(() => sealV1({ nonce: bytes(24), opslimit: 11 })),
    'opslimit out of range',
  );
  const v1 = sealV1({ wrapNonce: bytes(3), vaultKey: bytes(3) });
  assert.deepEqual(Object.keys(v1), ['schema', 'version', 'created_at', 'mode', 'kdf', 'aead']);
  assert.equal(decryptVault({ vault: v1, password: PHRASE }), 'legacy note');
  assert.equal(
    failure(() => decryptVault({ vault: v1, password: 'nope' })),
    WRONG,
  );
});

test('the size limit counts UTF-8 bytes: exactly 256 KiB seals', () => {
  const vault = seal({ plaintext: 'é'.repeat(131072) });
  assert.equal(decryptVault({ vault, password: PHRASE }).length, 131072);
});

test('zero or missing limits seal with the strong defaults', { timeout: HANG_GUARD_MS }, () => {
  const vault = encryptVault({ plaintext: 'x', password: 'p', mode: 'self', opslimit: 0, memlimit: 0 });
  assert.equal(vault.kdf.opslimit, 4);
  assert.equal(vault.kdf.memlimit, 100663296);
});

// Every opening failure that needs no key derivation, in the order they are tested.
test('opening reports the first structural, phrase, decoding or length fault', () => {
  const good = seal();
  const v1 = sealV1();
  const edit = (base, change) => {
    const v = clone(base);
    change(v);
    return v;
  };
  const cases = [
    [undefined, 'Vault malformed: not an object'],
    [null, 'Vault malformed: not an object'],
    [0, 'Vault malformed: not an object'],
    [false, 'Vault malformed: not an object'],
    ['{}', 'Vault malformed: not an object'],
    [5, 'Vault malformed: not an object'],
    [[], 'Unsupported vault schema: "undefined" (expected VASKEL-VAULT-V2 or VASKEL-VAULT-V1)'],
    [{}, 'Unsupported vault schema: "undefined" (expected VASKEL-VAULT-V2 or VASKEL-VAULT-V1)'],
    [
      edit(good, (v) => (v.schema = 'vaskel-vault-v2')),
      'Unsupported vault schema: "vaskel-vault-v2" (expected VASKEL-VAULT-V2 or VASKEL-VAULT-V1)',
    ],
    [
      edit(good, (v) => (v.schema = [1, null, [2, 3], { toString: 1 }])),
      'Unsupported vault schema: "1,,2,3,[object Object]" (expected VASKEL-VAULT-V2 or VASKEL-VAULT-V1)',
    ],
    [
      edit(good, (v) => (v.schema = { toString: 'x' })),
      'Unsupported vault schema: "[object Object]" (expected VASKEL-VAULT-V2 or VASKEL-VAULT-V1)',
    ],
    [edit(good, (v) => delete v.version), 'Vault malformed: missing version'],
    [edit(good, (v) => (v.created_at = 1)), 'Vault malformed: missing created_at'],
    [edit(good, (v) => (v.mode = 'SELF')), 'Vault malformed: mode must be "self" or "share"'],
    [edit(good, (v) => (v.kdf = 'argon2id')), 'Vault malformed: missing kdf section'],
    [edit(good, (v) => (v.kdf = null)), 'Vault malformed: missing kdf section'],
    [edit(good, (v) => (v.kdf = [])), 'Unsupported KDF algorithm: undefined'],
    [edit(good, (v) => (v.kdf.algorithm = 'Argon2id')), 'Unsupported KDF algorithm: Argon2id'],
    [edit(good, (v) => (v.kdf.opslimit = '4')), 'KDF opslimit out of range (1-10)'],
    [edit(good, (v) => (v.kdf.opslimit = 11)), 'KDF opslimit out of range (1-10)'],
    [edit(good, (v) => (v.kdf.opslimit = 0.5)), 'KDF opslimit out of range (1-10)'],
    [edit(good, (v) => (v.kdf.memlimit = 8388607)), 'KDF memlimit out of range (8-256 MiB)'],
    [edit(good, (v) => (v.kdf.memlimit = Infinity)), 'KDF memlimit out of range (8-256 MiB)'],
    [edit(good, (v) => (v.kdf.salt = null)), 'Vault malformed: kdf.salt must be a string'],
    [edit(good, (v) => delete v.wrap), 'Unsupported wrap algorithm: undefined'],
    [edit(good, (v) => (v.wrap = 0)), 'Unsupported wrap algorithm: 0'],
    [edit(good, (v) => (v.wrap = '')), 'Unsupported wrap algorithm: '],
    [edit(good, (v) => (v.wrap = false)), 'Unsupported wrap algorithm: false'],
    [edit(good, (v) => (v.wrap = 'XChaCha20-Poly1305')), 'Unsupported wrap algorithm: undefined'],
    [edit(good, (v) => (v.wrap = [1])), 'Unsupported wrap algorithm: undefined'],
    [
      edit(good, (v) => (v.wrap.algorithm = ['XChaCha20-Poly1305'])),
      'Unsupported wrap algorithm: XChaCha20-Poly1305',
    ],
    [edit(good, (v) => delete v.wrap.nonce), 'Vault malformed: missing wrap.nonce'],
    [edit(good, (v) => (v.wrap.wrapped_key = 1)), 'Vault malformed: missing wrap.wrapped_key'],
    [edit(good, (v) => (v.content = null)), 'Unsupported content algorithm: null'],
    [edit(good, (v) => (v.content.algorithm = 'AES')), 'Unsupported content algorithm: AES'],
    [edit(good, (v) => (v.content.nonce = [])), 'Vault malformed: missing content.nonce'],
    [edit(good, (v) => delete v.content.ciphertext), 'Vault malformed: missing content.ciphertext'],
    [edit(v1, (v) => (v.aead = true)), 'Unsupported AEAD algorithm: undefined'],
    [edit(v1, (v) => delete v.aead.nonce), 'Vault malformed: missing aead.nonce'],
    [edit(v1, (v) => (v.aead.ciphertext = null)), 'Vault malformed: missing aead.ciphertext'],
    // A malformed vault is reported before a missing phrase.
    [edit(good, (v) => delete v.version), 'Vault malformed: missing version', ''],
    [good, 'Type the phrase', ''],
    [good, 'Type the phrase', 42],
    [edit(good, (v) => (v.kdf.salt = 'AAAA=')), null, PHRASE, /base64url/],
    [edit(good, (v) => (v.content.ciphertext += ' ')), null, PHRASE, /base64url/],
    [edit(good, (v) => (v.kdf.salt = 'AAAA')), 'Vault malformed: salt length'],
    [edit(good, (v) => (v.wrap.nonce = 'AAAA')), 'Vault malformed: wrap nonce length'],
    [edit(good, (v) => (v.content.nonce = '')), 'Vault malformed: content nonce length'],
    [
      edit(good, (v) => (v.wrap.wrapped_key = b64urlEncode(new Uint8Array(47)))),
      'Vault malformed: wrapped_key length (got 47)',
    ],
    [edit(good, (v) => (v.content.ciphertext = '')), 'Vault malformed: empty ciphertext'],
    [
      edit(good, (v) => (v.content.ciphertext = b64urlEncode(new Uint8Array(1048577)))),
      'Vault too large (max 1024 KiB)',
    ],
    [edit(v1, (v) => (v.kdf.salt = 'AA')), 'Vault malformed: salt length'],
    [edit(v1, (v) => (v.aead.nonce = 'AA')), 'Vault malformed: nonce length'],
    [edit(v1, (v) => (v.aead.ciphertext = '')), 'Vault malformed: empty ciphertext'],
    [
      edit(v1, (v) => (v.aead.ciphertext = b64urlEncode(new Uint8Array(1048577)))),
      'Vault too large (max 1024 KiB)',
    ],
  ];
  for (const [vault, message, password = PHRASE, pattern] of cases) {
    const got = failure(() => decryptVault({ vault, password }));
    if (pattern) assert.match(got, pattern);
    else assert.equal(got, message, JSON.stringify(vault)?.slice(0, 120));
  }
  assert.equal(
    failure(() => decryptVault(undefined)),
    'Vault malformed: not an object',
  );
  assert.equal(
    failure(() => decryptVault({})),
    'Vault malformed: not an object',
  );
});

test('a wrong phrase, or any change to a bound member, fails at the unwrap', () => {
  const good = seal();
  const changes = [
    (v) => (v.mode = 'share'),
    (v) => (v.created_at = '2000-01-01T00:00:00.000Z'),
    (v) => (v.version = '0.28.2'),
    (v) => (v.kdf.opslimit = 2),
    (v) => (v.kdf.salt = flipBit(v.kdf.salt)),
    (v) => (v.wrap.nonce = flipBit(v.wrap.nonce, 5)),
    (v) => (v.content.nonce = flipBit(v.content.nonce)),
    (v) => (v.wrap.wrapped_key = flipBit(v.wrap.wrapped_key, 40)),
  ];
  for (const change of changes) {
    const vault = clone(good);
    change(vault);
    assert.equal(
      failure(() => decryptVault({ vault, password: PHRASE })),
      WRONG,
      change.toString(),
    );
  }
  assert.equal(
    failure(() => decryptVault({ vault: good, password: PHRASE + ' ' })),
    WRONG,
  );
  assert.equal(
    failure(() => decryptVault({ vault: good, password: ' ' })),
    WRONG,
  );
});

test('a changed message ciphertext under the right phrase has its own message', () => {
  const good = seal();
  for (const ciphertext of [
    flipBit(good.content.ciphertext, 3),
    b64urlEncode(new Uint8Array(15)),
    b64urlEncode(new Uint8Array(1048576)),
  ]) {
    const vault = { ...clone(good), content: { ...good.content, ciphertext } };
    assert.equal(
      failure(() => decryptVault({ vault, password: PHRASE })),
      TAMPERED,
    );
  }
});

test('a fractional limit that passes the range tests is reported as a malformed vault', () => {
  for (const [member, value] of [
    ['opslimit', 1.5],
    ['memlimit', 8388608.5],
  ]) {
    const vault = clone(seal());
    vault.kdf[member] = value;
    assert.equal(
      failure(() => decryptVault({ vault, password: PHRASE })),
      'Vault malformed: KDF opslimit and memlimit must be whole numbers',
      member,
    );
  }
});

test('extra members are ignored and not bound; the record handed in is never changed', () => {
  const sealed = seal({ plaintext: 'extras' });
  const extended = { ...clone(sealed), comment: 'added later', wrap: { ...sealed.wrap, extra: [1] } };
  const before = JSON.stringify(extended);
  assert.equal(decryptVault({ vault: extended, password: PHRASE }), 'extras');
  assert.equal(JSON.stringify(extended), before);
});

test('decrypted bytes that are not UTF-8 are reported as corruption', () => {
  // Seal by hand with the engine's own pieces: a content ciphertext holding the byte 0xFF.
  const { sodium } = globalThis;
  const record = seal({ plaintext: 'placeholder' });
  const salt = b64urlDecode(record.kdf.salt);
  const wrapKey = sodium.crypto_pwhash(
    32,
    engine.utf8(PHRASE),
    salt,
    FAST.opslimit,
    FAST.memlimit,
    sodium.crypto_pwhash_ALG_ARGON2ID13,
  );
  const aad = engine.buildAADV2(record);
  const vaultKey = sodium.crypto_aead_xchacha20poly1305_ietf_decrypt(
    null,
    b64urlDecode(record.wrap.wrapped_key),
    aad,
    b64urlDecode(record.wrap.nonce),
    wrapKey,
  );
  record.content.ciphertext = b64urlEncode(
    sodium.crypto_aead_xchacha20poly1305_ietf_encrypt(
      new Uint8Array([0x41, 0xff]),
      aad,
      null,
      b64urlDecode(record.content.nonce),
      vaultKey,
    ),
  );
  assert.equal(
    failure(() => decryptVault({ vault: record, password: PHRASE })),
    'Decrypted bytes are not valid UTF-8 (vault may be corrupted)',
  );
});

test('per-version openers and validators refuse the other version when called directly', () => {
  const v1 = sealV1();
  assert.equal(
    failure(() => decryptVaultV2({ vault: v1, password: PHRASE })),
    'Unsupported vault schema: "VASKEL-VAULT-V1" (expected VASKEL-VAULT-V2)',
  );
  assert.equal(
    failure(() => engine.decryptVaultV1({ vault: seal(), password: PHRASE })),
    'Unsupported vault schema: "VASKEL-VAULT-V2" (expected VASKEL-VAULT-V1)',
  );
  assert.equal(
    failure(() => engine.validateVaultSchemaV2(null)),
    'Vault malformed: not an object',
  );
  assert.equal(
    failure(() => engine.validateVaultSchema([])),
    'Unsupported vault schema: "undefined" (expected VASKEL-VAULT-V2 or VASKEL-VAULT-V1)',
  );
  assert.equal(engine.validateVaultSchema(v1), undefined);
  assert.equal(
    failure(() => engine.enforceKdfCaps({ algorithm: 'argon2id', opslimit: 1, memlimit: 8388608 })),
    'Vault malformed: kdf.salt must be a string',
  );
});
