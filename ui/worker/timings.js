// When each step of one operation happened, as milliseconds since the epoch, so the page can set
// the worker's moments beside its own on one timeline. Only times are kept: nothing here sees
// what is sealed or opened. The benchmark reads them back as performance marks in the page.
export const now = () => performance.timeOrigin + performance.now();

/**
 * Times every key derivation the library runs from here on: `onDerive(start, end)` after each.
 * The engine looks the library up on every call, so the timed function is the one it uses.
 */
export function timeDerivations(library, onDerive) {
  const derive = library.crypto_pwhash;
  if (typeof derive !== 'function') return;
  library.crypto_pwhash = function timedDerivation(...args) {
    const start = now();
    try {
      return derive.apply(this, args);
    } finally {
      onDerive(start, now());
    }
  };
}
