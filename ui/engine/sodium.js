// The engine reaches libsodium through the global `sodium` (the page's sodium.js, or the
// libsodium-wrappers-sumo module that a Node caller puts there). Looked up on every call so that
// importing the engine never depends on load order.

export function lib() {
  const s = globalThis.sodium;
  if (!s || typeof s.crypto_pwhash !== 'function') {
    throw new Error('Crypto library not loaded');
  }
  scrubFreedBuffers(s.libsodium);
  return s;
}

const scrubbing = new WeakSet();

/**
 * The library copies every input and output (phrase, keys, the message) into its own memory for
 * each call and frees those copies without clearing them, so they would linger there after the
 * engine has wiped its own. Once per library instance, its allocator is wrapped so that every
 * buffer it hands out is zeroed when it is freed.
 */
function scrubFreedBuffers(raw) {
  if (!raw || scrubbing.has(raw)) return;
  scrubbing.add(raw);
  const malloc = raw._malloc;
  const free = raw._free;
  if (typeof malloc !== 'function' || typeof free !== 'function' || !raw.HEAPU8) return;
  const sizes = new Map();
  raw._malloc = (size) => {
    const address = malloc(size);
    if (address) sizes.set(address, size);
    return address;
  };
  raw._free = (address) => {
    const size = sizes.get(address);
    if (size !== undefined) {
      sizes.delete(address);
      // Looked up now: the memory view is replaced whenever the memory grows.
      raw.HEAPU8.fill(0, address, address + size);
    }
    free(address);
  };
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
