// Grows the worker's crypto memory to what the coming key derivation will use and touches it once,
// so that the derivation after the submit finds it ready. A fresh worker otherwise pays for
// growing and first touching that memory inside the user's wait, which costs about as much again
// as the derivation itself. The memory holds only zeros until the derivation uses it, and it goes
// with the worker when the operation ends.
import { MAX_MEMLIMIT, MIN_MEMLIMIT } from '../engine/constants.js';

// Room for the allocator's own bookkeeping and alignment beside the derivation's blocks.
const SLACK = 1024 * 1024;

export function validMemlimit(bytes) {
  return Number.isInteger(bytes) && bytes >= MIN_MEMLIMIT && bytes <= MAX_MEMLIMIT;
}

/** Touches `bytes` (plus slack) of the library's memory and hands it back to its allocator. */
export function warmMemory(library, bytes) {
  const raw = library?.libsodium;
  if (!validMemlimit(bytes) || typeof raw?._malloc !== 'function') return;
  const size = bytes + SLACK;
  const address = raw._malloc(size);
  if (!address) return;
  try {
    // Looked up after the allocation: the memory view is replaced whenever the memory grows.
    raw.HEAPU8.fill(0, address, address + size);
  } finally {
    raw._free(address);
  }
}
