// Where the crypto worker's script comes from: the one place that decides it. Served from the
// page's own origin, so the policy needs no blob: or data: script source for it.
export const WORKER_URL = './worker.js';
export const WORKER_NAME = 'dovro-crypto';

export function startWorker() {
  return new Worker(WORKER_URL, { name: WORKER_NAME });
}
