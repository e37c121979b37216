// Sealing: a message and a phrase into a new record. Every input test runs before the costly
// derivation; key material is wiped right after its last use, on every path.
import { buildAADV1, buildAADV2 } from './aad.js';
import {
  AEAD_ALG,
  DEFAULT_MEMLIMIT,
  DEFAULT_OPSLIMIT,
  KDF_ALG,
  KEY_BYTES,
  MAX_MEMLIMIT,
  MAX_OPSLIMIT,
  MAX_PLAINTEXT_BYTES,
  MIN_MEMLIMIT,
  MIN_OPSLIMIT,
  NONCE_BYTES,
  SALT_BYTES,
  SCHEMA_V1,
  SCHEMA_V2,
  VERSION,
} from './constants.js';
import { MESSAGES } from './messages.js';
import { deriveKey, encryptThenWipe } from './primitives.js';
import { randomBytes, wipe } from './sodium.js';
import { b64urlEncode, utf8 } from './text.js';

function fail(message) {
  throw new Error(message);
}

function isBytes(value, length) {
  return value instanceof Uint8Array && value.length === length;
}

// A byte field that was given is used as it is (and tested); only a missing one is drawn.
function given(value, length) {
  return value === undefined || value === null ? randomBytes(length) : value;
}

function limit(value, fallback) {
  return value === undefined || value === null || value === 0 ? fallback : value;
}

function inRange(value, min, max) {
  return typeof value === 'number' && value >= min && value <= max;
}

// Tests S1 to S4 and S8, S9 (the tests both versions share), then the size test.
function takeCommon(options, drawRest) {
  const o = options ?? {};
  const salt = given(o.salt, SALT_BYTES);
  const rest = drawRest(o);
  const opslimit = limit(o.opslimit, DEFAULT_OPSLIMIT);
  const memlimit = limit(o.memlimit, DEFAULT_MEMLIMIT);
  return { o, salt, rest, opslimit, memlimit };
}

function testCommonHead(o, salt) {
  if (typeof o.plaintext !== 'string' || o.plaintext === '') fail(MESSAGES.emptyMessage);
  if (typeof o.password !== 'string' || o.password === '') fail(MESSAGES.emptyPhrase);
  if (o.mode !== 'self' && o.mode !== 'share') fail(MESSAGES.noMode);
  if (!isBytes(salt, SALT_BYTES)) fail(MESSAGES.badSalt);
}

function testLimitsAndSize(opslimit, memlimit, plaintext) {
  if (!inRange(opslimit, MIN_OPSLIMIT, MAX_OPSLIMIT)) fail(MESSAGES.opslimitOutOfRange);
  if (!inRange(memlimit, MIN_MEMLIMIT, MAX_MEMLIMIT)) fail(MESSAGES.memlimitOutOfRange);
  const message = utf8(plaintext);
  if (message.length > MAX_PLAINTEXT_BYTES) fail(MESSAGES.messageTooLarge);
  return message;
}

function recordHead(schema, mode, opslimit, memlimit, salt) {
  return {
    schema,
    version: VERSION,
    created_at: new Date().toISOString(),
    mode,
    kdf: { algorithm: KDF_ALG, opslimit, memlimit, salt: b64urlEncode(salt) },
  };
}

export function encryptVaultV2(options) {
  const { o, salt, rest, opslimit, memlimit } = takeCommon(options, (opts) => ({
    wrapNonce: given(opts.wrapNonce, NONCE_BYTES),
    contentNonce: given(opts.contentNonce, NONCE_BYTES),
    vaultKey: given(opts.vaultKey, KEY_BYTES),
  }));
  const { wrapNonce, contentNonce, vaultKey } = rest;
  // The data key never outlives this call, whichever test or step ends it.
  try {
    testCommonHead(o, salt);
    if (!isBytes(wrapNonce, NONCE_BYTES)) fail(MESSAGES.badWrapNonce);
    if (!isBytes(contentNonce, NONCE_BYTES)) fail(MESSAGES.badContentNonce);
    if (!isBytes(vaultKey, KEY_BYTES)) fail(MESSAGES.badVaultKey);
    const message = testLimitsAndSize(opslimit, memlimit, o.plaintext);

    const wrapKey = deriveKey(o.password, salt, opslimit, memlimit);
    const record = recordHead(SCHEMA_V2, o.mode, opslimit, memlimit, salt);
    record.wrap = { algorithm: AEAD_ALG, nonce: b64urlEncode(wrapNonce), wrapped_key: '' };
    record.content = { algorithm: AEAD_ALG, nonce: b64urlEncode(contentNonce), ciphertext: '' };
    const aad = buildAADV2(record);

    record.wrap.wrapped_key = b64urlEncode(encryptThenWipe(vaultKey, aad, wrapNonce, wrapKey));
    record.content.ciphertext = b64urlEncode(encryptThenWipe(message, aad, contentNonce, vaultKey));
    return record;
  } finally {
    wipe(vaultKey);
  }
}

/** New vaults are always version 2. */
export function encryptVault(options) {
  return encryptVaultV2(options);
}

/** Version 1 is sealed only by the start-up self-test, to prove old vaults still open. */
export function encryptVaultV1(options) {
  const { o, salt, rest, opslimit, memlimit } = takeCommon(options, (opts) => ({
    nonce: given(opts.nonce, NONCE_BYTES),
  }));
  const { nonce } = rest;
  testCommonHead(o, salt);
  if (!isBytes(nonce, NONCE_BYTES)) fail(MESSAGES.badNonce);
  const message = testLimitsAndSize(opslimit, memlimit, o.plaintext);

  const key = deriveKey(o.password, salt, opslimit, memlimit);
  const record = recordHead(SCHEMA_V1, o.mode, opslimit, memlimit, salt);
  record.aead = { algorithm: AEAD_ALG, nonce: b64urlEncode(nonce), ciphertext: '' };
  record.aead.ciphertext = b64urlEncode(encryptThenWipe(message, buildAADV1(record), nonce, key));
  return record;
}
