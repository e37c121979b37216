// Where the crypto worker's script comes from: the one place that decides it. Served from the
// page's own origin, so the policy needs no blob: or data: script source for it.
export const WORKER_URL = './worker.js';
export const WORKER_NAME = 'dovro-crypto';
// The worker that proves the library at start-up: the same script, told apart by its name, so it
// skips the head start an operation's worker takes (its six derivations are warm-up enough).
export const SELF_TEST_WORKER_NAME = 'dovro-self-test';

export function startWorker(name = WORKER_NAME) {
  return new Worker(WORKER_URL, { name });
}
