// The three libsodium operations the vault uses, each of which wipes the key it was handed (and
// the phrase's UTF-8 copy) as soon as the operation returns, whether it succeeded or not.
import { KEY_BYTES } from './constants.js';
import { lib, wipe } from './sodium.js';
import { utf8 } from './text.js';

/** Argon2id over the phrase exactly as typed; the library's own failure passes through. */
export function deriveKey(password, salt, opslimit, memlimit) {
  const sodium = lib();
  const phrase = utf8(password);
  try {
    return sodium.crypto_pwhash(
      KEY_BYTES,
      phrase,
      salt,
      opslimit,
      memlimit,
      sodium.crypto_pwhash_ALG_ARGON2ID13,
    );
  } finally {
    wipe(phrase);
  }
}

/** XChaCha20-Poly1305 in combined form under `key`, which is wiped afterwards. */
export function encryptThenWipe(message, aad, nonce, key) {
  try {
    return lib().crypto_aead_xchacha20poly1305_ietf_encrypt(message, aad, null, nonce, key);
  } finally {
    wipe(key);
  }
}

/** Decrypts under `key`, which is wiped afterwards; any failure becomes `failure`. */
export function decryptThenWipe(ciphertext, aad, nonce, key, failure) {
  try {
    return lib().crypto_aead_xchacha20poly1305_ietf_decrypt(null, ciphertext, aad, nonce, key);
  } catch {
    throw new Error(failure);
  } finally {
    wipe(key);
  }
}
