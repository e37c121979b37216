// Argon2id over the phrase exactly as typed. The phrase's UTF-8 copy is wiped as soon as the
// derivation returns, whether it succeeded or not.
import { KEY_BYTES } from './constants.js';
import { lib, wipe } from './sodium.js';
import { utf8 } from './text.js';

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

export function aeadEncrypt(message, aad, nonce, key) {
  return lib().crypto_aead_xchacha20poly1305_ietf_encrypt(message, aad, null, nonce, key);
}

export function aeadDecrypt(ciphertext, aad, nonce, key) {
  return lib().crypto_aead_xchacha20poly1305_ietf_decrypt(null, ciphertext, aad, nonce, key);
}
