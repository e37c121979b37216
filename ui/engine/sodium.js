// The engine reaches libsodium through the global `sodium` (the page's sodium.js, or the
// libsodium-wrappers-sumo module that a Node caller puts there). Looked up on every call so that
// importing the engine never depends on load order.

export function lib() {
  const s = globalThis.sodium;
  if (!s || typeof s.crypto_pwhash !== 'function') {
    throw new Error('Crypto library not loaded');
  }
  return s;
}

/**
 * The library's readiness: null when the page has no library at all, else a promise that settles
 * as the library's own start-up does.
 */
export function libraryReady() {
  const s = globalThis.sodium;
  return s ? Promise.resolve(s.ready) : null;
}

/** `length` bytes from the library's random generator. */
export function randomBytes(length) {
  return lib().randombytes_buf(length);
}

/** Overwrites a key or phrase copy; tolerates a buffer that was never filled. */
export function wipe(bytes) {
  if (bytes instanceof Uint8Array) lib().memzero(bytes);
}
