// How long any test waits for something before calling it a hang. It is far above the slowest
// honest run (a loaded two-core machine, sanitizer builds), so a busy machine never fails a test;
// every wait that gives up names what never came.
export const HANG_GUARD_MS = 180_000;
