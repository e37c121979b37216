// Loads the real libsodium into the global the engine uses, and offers small Argon2id limits so
// that tests stay fast wherever a preset itself is not under test.
import sodium from 'libsodium-wrappers-sumo';

await sodium.ready;
globalThis.sodium = sodium;

export const engine = await import('../../ui/engine/index.js');
export { sodium };

export const FAST = Object.freeze({ opslimit: 1, memlimit: 8388608 });

export function seal(overrides = {}) {
  return engine.encryptVault({
    plaintext: 'meet at the old oak, 7pm',
    password: 'correct horse battery staple',
    mode: 'self',
    ...FAST,
    ...overrides,
  });
}

export function sealV1(overrides = {}) {
  return engine.encryptVaultV1({
    plaintext: 'legacy note',
    password: 'correct horse battery staple',
    mode: 'share',
    ...FAST,
    ...overrides,
  });
}

export function clone(value) {
  return JSON.parse(JSON.stringify(value));
}

/** Replaces one byte of a base64url member, keeping its decoded length. */
export function flipBit(b64, index = 0) {
  const bytes = engine.b64urlDecode(b64);
  bytes[index] ^= 0x01;
  return engine.b64urlEncode(bytes);
}

/** The message an operation fails with, or null when it does not fail. */
export function failure(fn) {
  try {
    fn();
    return null;
  } catch (err) {
    return err.message;
  }
}
