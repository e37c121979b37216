// Fixed values of the vault format. Stored vaults depend on every one of them.
import identity from '../identity.json' with { type: 'json' };

export const SCHEMA_V1 = 'VASKEL-VAULT-V1';
export const SCHEMA_V2 = 'VASKEL-VAULT-V2';
export const VERSION = identity.version; // the app's, recorded in every vault it makes
export const KDF_ALG = 'argon2id';
export const AEAD_ALG = 'XChaCha20-Poly1305';

export const DEFAULT_OPSLIMIT = 4;
export const DEFAULT_MEMLIMIT = 100663296; // 96 MiB
export const MIN_OPSLIMIT = 1;
export const MAX_OPSLIMIT = 10;
export const MIN_MEMLIMIT = 8388608; // 8 MiB
export const MAX_MEMLIMIT = 268435456; // 256 MiB

export const SALT_BYTES = 16;
export const NONCE_BYTES = 24;
export const KEY_BYTES = 32;
export const TAG_BYTES = 16;

export const MAX_PLAINTEXT_BYTES = 262144; // 256 KiB
export const MAX_CIPHERTEXT_BYTES = 1048576; // 1 MiB

export const VAULT_TEXT_PREFIX_V1 = 'ZMT-VAULT-V1.';
export const VAULT_TEXT_PREFIX_V2 = 'ZMT-VAULT-V2.';

export const DEFAULT_PRESET_KEY = 'strong';

export const LOCK_PRESETS = Object.freeze({
  quick: Object.freeze({ opslimit: 1, memlimit: 33554432, label: 'Quick lock', hint: 'about 1 second' }),
  strong: Object.freeze({ opslimit: 4, memlimit: 100663296, label: 'Strong lock', hint: 'about 4 seconds' }),
  vault: Object.freeze({ opslimit: 6, memlimit: 134217728, label: 'Vault lock', hint: 'about 7 seconds' }),
});

/** The preset of `key`, or the default preset when `key` is not one of ours. */
export function getLockPreset(key) {
  return Object.prototype.hasOwnProperty.call(LOCK_PRESETS, key)
    ? LOCK_PRESETS[key]
    : LOCK_PRESETS[DEFAULT_PRESET_KEY];
}
