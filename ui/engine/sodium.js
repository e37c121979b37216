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

/** Overwrites a key or phrase copy; tolerates a buffer that was never filled. */
export function wipe(bytes) {
  if (bytes instanceof Uint8Array) lib().memzero(bytes);
}
