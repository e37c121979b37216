// Runs a few tiny key derivations as soon as the worker's library is ready. A fresh worker's code
// starts in the engine's quick baseline tier and is only compiled for speed once it has run a
// while, so the first real derivation would otherwise spend its first part in slow code and wait
// on that compile. These derivations use fixed, public inputs and a few MiB, and are done long
// before a phrase has been typed.
const PASSES = 2; // the first pass and the later ones run different block functions
const MEMORY = 4 * 1024 * 1024;
const RUNS = 3;
const KEY_BYTES = 32;

export function warmCode(library, { passes = PASSES, memory = MEMORY, runs = RUNS } = {}) {
  const derive = library?.crypto_pwhash;
  if (typeof derive !== 'function') return;
  const password = new Uint8Array(8);
  const salt = new Uint8Array(library.crypto_pwhash_SALTBYTES ?? 16);
  try {
    for (let i = 0; i < runs; i++) {
      derive(KEY_BYTES, password, salt, passes, memory, library.crypto_pwhash_ALG_ARGON2ID13);
    }
  } catch {
    // Only a head start: a library that cannot do this fails the job itself, with its message.
  }
}
