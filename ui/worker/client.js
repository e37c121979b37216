// The page's side of the crypto worker: each call starts a fresh worker, hands it one operation,
// and ends it as soon as the answer arrives, so the derivation's memory goes back to the system
// between operations. A worker that cannot start or dies becomes an ordinary failure with a
// message, so the panel's usual failure path shows it and releases its submit.
const WORKER_URL = './worker.js';
export const WORKER_FAILED = 'Crypto worker failed';

function describe(event) {
  const message = event && typeof event.message === 'string' ? event.message.trim() : '';
  return message === '' ? 'it could not start or stopped unexpectedly' : message;
}

/**
 * Runs `op` ("seal", "open" or "selftest") with `options` in a new worker. Resolves with the
 * operation's result; rejects with an Error carrying the engine's message unchanged, or a
 * "Crypto worker failed: ..." message when the worker itself failed.
 */
export function runInWorker(op, options) {
  return new Promise((resolve, reject) => {
    let worker;
    try {
      worker = new Worker(WORKER_URL, { name: 'dovro-crypto' });
    } catch (failure) {
      reject(new Error(`${WORKER_FAILED}: ${describe(failure)}`));
      return;
    }
    let settled = false;
    const settle = (outcome, value) => {
      if (settled) return;
      settled = true;
      worker.terminate();
      outcome(value);
    };
    worker.addEventListener('message', (event) => {
      const answer = event.data;
      if (answer && answer.ok === true) settle(resolve, answer.value);
      else settle(reject, new Error(answer && typeof answer.message === 'string' ? answer.message : WORKER_FAILED));
    });
    worker.addEventListener('error', (event) => {
      event.preventDefault?.();
      settle(reject, new Error(`${WORKER_FAILED}: ${describe(event)}`));
    });
    worker.addEventListener('messageerror', () => {
      settle(reject, new Error(`${WORKER_FAILED}: its answer could not be read`));
    });
    try {
      worker.postMessage({ op, options });
    } catch (failure) {
      settle(reject, new Error(`${WORKER_FAILED}: ${describe(failure)}`));
    }
  });
}
