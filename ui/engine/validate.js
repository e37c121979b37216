// Structural tests of a record being opened. They cost nothing, so they all run before the key
// derivation, and each reports the first fault it finds in a fixed order.
import {
  AEAD_ALG,
  KDF_ALG,
  MAX_MEMLIMIT,
  MAX_OPSLIMIT,
  MIN_MEMLIMIT,
  MIN_OPSLIMIT,
  SCHEMA_V1,
  SCHEMA_V2,
} from './constants.js';
import { isObjectLike, member, renderValue } from './json.js';
import { MESSAGES, messageOf } from './messages.js';

const NOT_AN_OBJECT = MESSAGES.notAnObject;

function fail(message) {
  throw new Error(message);
}

function inRange(value, min, max) {
  return typeof value === 'number' && value >= min && value <= max;
}

/** Tests K1 to K5 on the `kdf` member. */
export function enforceKdfCaps(kdf) {
  if (!isObjectLike(kdf)) fail(MESSAGES.missingKdf);
  const algorithm = member(kdf, 'algorithm');
  if (algorithm !== KDF_ALG) fail(messageOf('unsupportedKdf', renderValue(algorithm)));
  if (!inRange(member(kdf, 'opslimit'), MIN_OPSLIMIT, MAX_OPSLIMIT)) {
    fail(MESSAGES.kdfOpslimitRange);
  }
  if (!inRange(member(kdf, 'memlimit'), MIN_MEMLIMIT, MAX_MEMLIMIT)) {
    fail(MESSAGES.kdfMemlimitRange);
  }
  if (typeof member(kdf, 'salt') !== 'string') fail(MESSAGES.saltNotText);
}

/** Tests C1 to C4, then the kdf tests. */
export function validateCommonVaultFields(record) {
  if (!isObjectLike(record)) fail(NOT_AN_OBJECT);
  if (typeof member(record, 'version') !== 'string') fail(MESSAGES.missingVersion);
  if (typeof member(record, 'created_at') !== 'string') fail(MESSAGES.missingCreatedAt);
  const mode = member(record, 'mode');
  if (mode !== 'self' && mode !== 'share') {
    fail(MESSAGES.badMode);
  }
  enforceKdfCaps(member(record, 'kdf'));
}

// A section that is absent or falsy is shown as itself; any other non-object has no algorithm.
function algorithmShown(section) {
  return section ? member(section, 'algorithm') : section;
}

function requireAeadSection(record, name, label) {
  const section = member(record, name);
  if (!isPlainSection(section) || member(section, 'algorithm') !== AEAD_ALG) {
    fail(messageOf('unsupportedAead', label, renderValue(algorithmShown(section))));
  }
  return section;
}

function isPlainSection(section) {
  return isObjectLike(section) && !Array.isArray(section);
}

function requireText(section, name, path) {
  if (typeof member(section, name) !== 'string') fail(messageOf('missingMember', path));
}

function unsupportedSchema(record, expected) {
  return messageOf('unsupportedSchema', renderValue(member(record, 'schema')), expected);
}

export function validateVaultSchemaV2(record) {
  validateCommonVaultFields(record);
  if (member(record, 'schema') !== SCHEMA_V2) fail(unsupportedSchema(record, SCHEMA_V2));
  const wrap = requireAeadSection(record, 'wrap', 'wrap');
  requireText(wrap, 'nonce', 'wrap.nonce');
  requireText(wrap, 'wrapped_key', 'wrap.wrapped_key');
  const content = requireAeadSection(record, 'content', 'content');
  requireText(content, 'nonce', 'content.nonce');
  requireText(content, 'ciphertext', 'content.ciphertext');
}

export function validateVaultSchemaV1(record) {
  validateCommonVaultFields(record);
  if (member(record, 'schema') !== SCHEMA_V1) fail(unsupportedSchema(record, SCHEMA_V1));
  const aead = requireAeadSection(record, 'aead', 'AEAD');
  requireText(aead, 'nonce', 'aead.nonce');
  requireText(aead, 'ciphertext', 'aead.ciphertext');
}

/** The version dispatch of opening (its first two steps), then that version's structural tests. */
export function dispatchVersion(record) {
  if (!isObjectLike(record)) fail(NOT_AN_OBJECT);
  const schema = member(record, 'schema');
  if (schema === SCHEMA_V2) return 2;
  if (schema === SCHEMA_V1) return 1;
  return fail(unsupportedSchema(record, `${SCHEMA_V2} or ${SCHEMA_V1}`));
}

export function validateVaultSchema(record) {
  if (dispatchVersion(record) === 2) validateVaultSchemaV2(record);
  else validateVaultSchemaV1(record);
}
