// The crypto worker's job loop: runs one engine operation (seal, open or the self-test) away from
// the page's event loop, so the page keeps painting and taking input during the key derivation.
// The page starts a fresh worker for every operation and ends it afterwards, which gives the
// derivation's memory back. Keys and phrase bytes are wiped by the engine here exactly as in the
// page; only the operation's result (or its failure message) is posted back.
import { messageOf } from '../common/message.js';
import { decryptVault } from '../engine/open.js';
import { encryptVault } from '../engine/seal.js';
import { runSelfTest } from '../engine/selftest.js';
import { libraryReady } from '../engine/sodium.js';

const JOBS = {
  seal: encryptVault,
  open: decryptVault,
  selftest: runSelfTest,
};

/** Answers the page's operations; the crypto library must already be loaded into the worker. */
export function serveJobs() {
  const ready = libraryReady();
  self.addEventListener('message', (event) => {
    const { op, options } = event.data ?? {};
    const job = Object.prototype.hasOwnProperty.call(JOBS, op) ? JOBS[op] : null;
    ready
      .then(() => {
        if (!job) throw new Error(`Unknown worker operation: ${String(op)}`);
        return job(options);
      })
      .then(
        (value) => self.postMessage({ ok: true, value: value === undefined ? null : value }),
        (failure) => self.postMessage({ ok: false, message: messageOf(failure) }),
      );
  });
}
