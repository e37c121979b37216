// Watches the crypto library while the engine works: every key and phrase copy it handles, and
// every decrypted buffer, must be all zero when an operation returns or fails, and no derivation may run before a cheap test fails.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, test } from 'node:test';

import { engine, sodium, seal, clone, flipBit, failure } from './support.mjs';

const PHRASE = 'correct horse battery staple';
let watched;

beforeEach(() => {
  watched = { phrases: [], keys: [], derivations: 0 };
  globalThis.sodium = {
    ...sodium,
    crypto_pwhash(len, phrase, ...rest) {
      watched.derivations++;
      watched.phrases.push(phrase);
      const key = sodium.crypto_pwhash(len, phrase, ...rest);
      watched.keys.push(key);
      return key;
    },
    crypto_aead_xchacha20poly1305_ietf_encrypt(message, aad, secret, nonce, key) {
      watched.keys.push(key);
      return sodium.crypto_aead_xchacha20poly1305_ietf_encrypt(message, aad, secret, nonce, key);
    },
    crypto_aead_xchacha20poly1305_ietf_decrypt(secret, ciphertext, aad, nonce, key) {
      watched.keys.push(key);
      const out = sodium.crypto_aead_xchacha20poly1305_ietf_decrypt(secret, ciphertext, aad, nonce, key);
      // Every output must be wiped too: the unwrap's is the vault key, the last one the message's
      // bytes, which may not linger once the message is text.
      watched.keys.push(out);
      return out;
    },
  };
});

afterEach(() => {
  globalThis.sodium = sodium;
});

function assertAllWiped(label) {
  assert.ok(watched.keys.length > 0, label);
  for (const buf of [...watched.phrases, ...watched.keys]) {
    assert.ok(
      buf.every((b) => b === 0),
      `${label}: a key, phrase or message copy was left in memory`,
    );
  }
}

test('keys and phrase copies are wiped after sealing and opening, on success and failure', () => {
  const vault = seal();
  assertAllWiped('seal v2');
  const v1 = engine.encryptVaultV1({
    plaintext: 'x',
    password: PHRASE,
    mode: 'self',
    opslimit: 1,
    memlimit: 8388608,
  });
  assertAllWiped('seal v1');

  const tampered = clone(vault);
  tampered.content.ciphertext = flipBit(tampered.content.ciphertext);
  const opens = [
    [{ vault, password: PHRASE }, null],
    [{ vault, password: 'wrong' }, 'Could not decrypt: wrong phrase or tampered vault'],
    [{ vault: tampered, password: PHRASE }, 'Could not decrypt: vault content was tampered with'],
    [{ vault: v1, password: PHRASE }, null],
    [{ vault: v1, password: 'wrong' }, 'Could not decrypt: wrong phrase or tampered vault'],
  ];
  for (const [options, message] of opens) {
    watched.keys = [];
    watched.phrases = [];
    assert.equal(
      failure(() => engine.decryptVault(options)),
      message,
    );
    assertAllWiped(message ?? 'open');
  }
});

// The cipher leaves the tail of the message that did not fill a whole 64-byte block on the
// library's own stack, out of the engine's reach; every buffer the engine hands it or gets back
// from it must be gone, so no whole copy of the message may stay.
test("no copy of the message or the phrase stays in the crypto library's memory", () => {
  const unique = `wipe check ${Date.now()} ${Math.random()}`;
  const message = `the message: ${unique} `.repeat(8);
  const phrase = `the phrase: ${unique}`;
  const vault = seal({ plaintext: message, password: phrase });
  assert.equal(engine.decryptVault({ vault, password: phrase }), message);
  const heap = Buffer.from(sodium.libsodium.HEAPU8.buffer);
  for (const secret of [message, phrase]) {
    assert.equal(heap.indexOf(Buffer.from(secret)), -1, `found in the library's memory: ${secret}`);
  }
});

test('no key derivation runs before a cheap test fails', () => {
  const vault = seal();
  watched.derivations = 0;
  const cheapFailures = [
    () => seal({ mode: 'x' }),
    () => seal({ plaintext: 'x'.repeat(262145) }),
    () => engine.decryptVault({ vault: { ...vault, version: 1 }, password: PHRASE }),
    () => engine.decryptVault({ vault, password: '' }),
    () =>
      engine.decryptVault({
        vault: { ...vault, content: { ...vault.content, ciphertext: '!' } },
        password: PHRASE,
      }),
    () =>
      engine.decryptVault({
        vault: { ...vault, content: { ...vault.content, ciphertext: '' } },
        password: PHRASE,
      }),
  ];
  for (const fn of cheapFailures) assert.ok(failure(fn));
  assert.equal(watched.derivations, 0);
});
