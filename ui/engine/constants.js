// Fixed values of the vault format. Stored vaults depend on every one of them. They live in
// format.json, which the native library's build reads too, so the two cannot drift apart.
import identity from '../identity.json' with { type: 'json' };
import format from './format.json' with { type: 'json' };

export const SCHEMA_V1 = format.schemaV1;
export const SCHEMA_V2 = format.schemaV2;
export const VERSION = identity.version; // the app's, recorded in every vault it makes
export const KDF_ALG = format.kdfAlgorithm;
export const AEAD_ALG = format.aeadAlgorithm;

export const DEFAULT_OPSLIMIT = format.defaultOpslimit;
export const DEFAULT_MEMLIMIT = format.defaultMemlimit;
export const MIN_OPSLIMIT = format.minOpslimit;
export const MAX_OPSLIMIT = format.maxOpslimit;
export const MIN_MEMLIMIT = format.minMemlimit;
export const MAX_MEMLIMIT = format.maxMemlimit;

export const SALT_BYTES = format.saltBytes;
export const NONCE_BYTES = format.nonceBytes;
export const KEY_BYTES = format.keyBytes;
export const TAG_BYTES = format.tagBytes;

export const MAX_PLAINTEXT_BYTES = format.maxPlaintextBytes;
export const MAX_CIPHERTEXT_BYTES = format.maxCiphertextBytes;
/** Deepest nesting of objects and arrays that a vault record may have; the record itself is 2. */
export const MAX_NESTING_DEPTH = format.maxNestingDepth;
/**
 * The most text taken in as a vault (a file, a paste, a pick), in UTF-8 bytes: the largest valid
 * vault in any of its forms (the recovery sheet of a 1 MiB ciphertext) and a margin, whole MiB.
 */
export const MAX_INPUT_BYTES = format.maxInputBytes;

export const VAULT_TEXT_PREFIX_V1 = format.textPrefixV1;
export const VAULT_TEXT_PREFIX_V2 = format.textPrefixV2;
export const SHEET_BEGIN = format.sheetBegin;
export const SHEET_END = format.sheetEnd;
export const PAPER_BEGIN = format.paperBegin;
export const PAPER_END = format.paperEnd;
export const PAPER_CHECK_ALPHABET = format.paperCheckAlphabet;
export const PAPER_CHECK_LENGTH = format.paperCheckLength;
export const PAPER_PIECE = format.paperPiece;
export const PAPER_GROUP = format.paperGroup;

export const DEFAULT_PRESET_KEY = format.defaultPresetKey;

export const LOCK_PRESETS = Object.freeze(
  Object.fromEntries(
    format.lockPresets.map(({ key, opslimit, memlimit, label, hint }) => [
      key,
      Object.freeze({ opslimit, memlimit, label, hint }),
    ]),
  ),
);

/** The preset of `key`, or the default preset when `key` is not one of ours. */
export function getLockPreset(key) {
  return Object.prototype.hasOwnProperty.call(LOCK_PRESETS, key)
    ? LOCK_PRESETS[key]
    : LOCK_PRESETS[DEFAULT_PRESET_KEY];
}
