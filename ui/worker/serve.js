// The crypto worker's job loop: runs one engine operation (seal or open) away from the page's
// event loop, so the page keeps painting and taking input during the key derivation. The page
// starts the worker before it is needed, so its library is loaded and its derivation code compiled
// for speed by the time the user submits (and, once a phrase is being typed, its memory grown to
// what the derivation will use), hands it one operation and ends it afterwards, which gives the
// derivation's memory back. Keys and phrase bytes are wiped by the engine here exactly as in the
// page; only the operation's result (or its failure message) and the times of its steps are posted
// back.
import { messageOf } from '../common/message.js';
import { decryptVault } from '../engine/open.js';
import { encryptVault } from '../engine/seal.js';
import { libraryReady } from '../engine/sodium.js';
import { now, timeDerivations } from './timings.js';
import { warmCode } from './warm-code.js';
import { warmMemory } from './warm-memory.js';

const JOBS = {
  seal: encryptVault,
  open: decryptVault,
};

/**
 * Answers the page's messages. The crypto library must already be loaded into the worker;
 * `times.started` is when the worker began, before it loaded the library.
 */
export function serveJobs(times) {
  const ready = libraryReady().then(() => {
    times.libraryReady = now();
    warmCode(globalThis.sodium);
    times.codeWarmed = now();
    timeDerivations(globalThis.sodium, (start, end) => {
      times.deriveStart ??= start;
      times.deriveEnd = end;
    });
  });

  self.addEventListener('message', (event) => {
    const { op, options, warm } = event.data ?? {};
    // A hint of the memory the coming job will need, sent before the job itself; once that memory
    // is ready, the page is told so (nothing else answers it).
    if (warm !== undefined) {
      ready
        .then(() => {
          warmMemory(globalThis.sodium, warm);
          self.postMessage({ warmed: warm });
        })
        .catch(() => {});
      return;
    }
    const job = Object.prototype.hasOwnProperty.call(JOBS, op) ? JOBS[op] : null;
    ready
      .then(() => {
        if (!job) throw new Error(`Unknown worker operation: ${String(op)}`);
        times.jobStart = now();
        return job(options);
      })
      .then(
        (value) => ({ ok: true, value: value === undefined ? null : value }),
        (failure) => ({ ok: false, message: messageOf(failure) }),
      )
      .then((answer) => {
        times.jobEnd = now();
        self.postMessage({ ...answer, times });
      });
  });
}
