import assert from 'node:assert/strict';
import { afterEach, test } from 'node:test';

import { engine, sodium } from './support.mjs';

afterEach(() => {
  globalThis.sodium = sodium;
});

// A crypto library that is broken in one way; the self-test must name what went wrong.
function withBrokenLibrary(changes) {
  globalThis.sodium = { ...sodium, ...changes };
}

test('the self-test passes with a working library', () => {
  assert.equal(engine.runSelfTest(), undefined);
});

test('the self-test catches a library that opens what it should refuse', () => {
  const decrypt = sodium.crypto_aead_xchacha20poly1305_ietf_decrypt;
  let calls = 0;
  withBrokenLibrary({
    // Accepts anything after the first (honest) opening: the wrong phrase then passes.
    crypto_aead_xchacha20poly1305_ietf_decrypt(secret, c, aad, nonce, key) {
      calls++;
      if (calls <= 2) return decrypt(secret, c, aad, nonce, key);
      return c.length === 48 ? new Uint8Array(32) : new TextEncoder().encode('self-test: hello world');
    },
  });
  assert.throws(() => engine.runSelfTest(), { message: 'Self-test: V2 wrong-phrase check failed' });
});

test('the self-test catches an opening that ignores the content tag', () => {
  const decrypt = sodium.crypto_aead_xchacha20poly1305_ietf_decrypt;
  withBrokenLibrary({
    crypto_aead_xchacha20poly1305_ietf_decrypt(secret, c, aad, nonce, key) {
      if (c.length === 48) return decrypt(secret, c, aad, nonce, key);
      return new TextEncoder().encode('self-test: hello world');
    },
  });
  assert.throws(() => engine.runSelfTest(), { message: 'Self-test: V2 tamper check failed' });
});

test('the self-test reports a round trip that comes back different', () => {
  const decrypt = sodium.crypto_aead_xchacha20poly1305_ietf_decrypt;
  withBrokenLibrary({
    crypto_aead_xchacha20poly1305_ietf_decrypt(...args) {
      const out = decrypt(...args);
      if (out.length !== 32) out[0] ^= 1;
      return out;
    },
  });
  assert.throws(() => engine.runSelfTest(), { message: 'Self-test: V2 round-trip mismatch' });
});

test('a failing key derivation ends the self-test with the library message', () => {
  withBrokenLibrary({
    crypto_pwhash() {
      throw new Error('out of memory');
    },
  });
  assert.throws(() => engine.runSelfTest(), { message: 'out of memory' });
});
