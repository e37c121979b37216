// Opening: a record of either version and a phrase back into the message. A wrong phrase and a
// changed message ciphertext are told apart for version 2.
import { buildAADV1, buildAADV2 } from './aad.js';
import { KEY_BYTES, MAX_CIPHERTEXT_BYTES, NONCE_BYTES, SALT_BYTES, TAG_BYTES } from './constants.js';
import { member } from './json.js';
import { MESSAGES, messageOf } from './messages.js';
import { decryptThenWipe, deriveKey } from './primitives.js';
import { wipe } from './sodium.js';
import { b64urlDecode, fromUtf8 } from './text.js';
import { dispatchVersion, validateVaultSchemaV1, validateVaultSchemaV2 } from './validate.js';

const WRONG_PHRASE = MESSAGES.wrongPhrase;
const TAMPERED = MESSAGES.tampered;

function fail(message) {
  throw new Error(message);
}

function vaultOf(options) {
  return options === null || options === undefined ? undefined : options.vault;
}

function requirePhrase(options) {
  const password = options.password;
  if (typeof password !== 'string' || password === '') fail(MESSAGES.typeThePhrase);
  return password;
}

/** The message as text; its decrypted bytes are wiped once the text is made, or on failure. */
function decodeThenWipe(bytes) {
  try {
    return fromUtf8(bytes);
  } catch {
    return fail(MESSAGES.notUtf8Message);
  } finally {
    wipe(bytes);
  }
}

// The key derivation takes whole numbers only; a fractional limit that passed the range tests is
// told in the vault's terms, and before the costly derivation, not in the crypto library's words.
function checkWholeLimits(kdf) {
  if (!Number.isInteger(member(kdf, 'opslimit')) || !Number.isInteger(member(kdf, 'memlimit'))) {
    fail(MESSAGES.costsNotWhole);
  }
}

function checkCiphertextSize(ciphertext) {
  if (ciphertext.length === 0) fail(MESSAGES.emptyCiphertext);
  if (ciphertext.length > MAX_CIPHERTEXT_BYTES) fail(MESSAGES.vaultTooLarge);
}

export function decryptVaultV2(options) {
  const vault = vaultOf(options);
  validateVaultSchemaV2(vault);
  const password = requirePhrase(options);
  const kdf = member(vault, 'kdf');
  const wrap = member(vault, 'wrap');
  const content = member(vault, 'content');

  const salt = b64urlDecode(member(kdf, 'salt'));
  const wrapNonce = b64urlDecode(member(wrap, 'nonce'));
  const wrappedKey = b64urlDecode(member(wrap, 'wrapped_key'));
  const contentNonce = b64urlDecode(member(content, 'nonce'));
  const ciphertext = b64urlDecode(member(content, 'ciphertext'));

  if (salt.length !== SALT_BYTES) fail(MESSAGES.saltLength);
  if (wrapNonce.length !== NONCE_BYTES) fail(MESSAGES.wrapNonceLength);
  if (contentNonce.length !== NONCE_BYTES) fail(MESSAGES.contentNonceLength);
  if (wrappedKey.length !== KEY_BYTES + TAG_BYTES) {
    fail(messageOf('wrappedKeyLength', wrappedKey.length));
  }
  checkCiphertextSize(ciphertext);
  checkWholeLimits(kdf);

  const wrapKey = deriveKey(password, salt, member(kdf, 'opslimit'), member(kdf, 'memlimit'));
  const aad = buildAADV2(vault);

  // A sound unwrap proves the phrase and every bound member, so a failure after it can only be a
  // changed message ciphertext: it gets its own words.
  const vaultKey = decryptThenWipe(wrappedKey, aad, wrapNonce, wrapKey, WRONG_PHRASE);
  const message = decryptThenWipe(ciphertext, aad, contentNonce, vaultKey, TAMPERED);
  return decodeThenWipe(message);
}

export function decryptVaultV1(options) {
  const vault = vaultOf(options);
  validateVaultSchemaV1(vault);
  const password = requirePhrase(options);
  const kdf = member(vault, 'kdf');
  const aead = member(vault, 'aead');

  const salt = b64urlDecode(member(kdf, 'salt'));
  const nonce = b64urlDecode(member(aead, 'nonce'));
  const ciphertext = b64urlDecode(member(aead, 'ciphertext'));

  if (salt.length !== SALT_BYTES) fail(MESSAGES.saltLength);
  if (nonce.length !== NONCE_BYTES) fail(MESSAGES.nonceLength);
  checkCiphertextSize(ciphertext);
  checkWholeLimits(kdf);

  const key = deriveKey(password, salt, member(kdf, 'opslimit'), member(kdf, 'memlimit'));
  return decodeThenWipe(decryptThenWipe(ciphertext, buildAADV1(vault), nonce, key, WRONG_PHRASE));
}

/** Opens a record of either version; the schema decides which. */
export function decryptVault(options) {
  return dispatchVersion(vaultOf(options)) === 2 ? decryptVaultV2(options) : decryptVaultV1(options);
}
