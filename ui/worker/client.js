// The page's side of the crypto worker. Every operation runs in a worker of its own that is ended
// as soon as the answer arrives, so the derivation's memory (and any key material in it) goes
// back to the system between operations. To keep starting a worker and loading its crypto
// library out of the user's wait, the next worker is started ahead of time, as soon as the user
// uses a form (every submit needs a phrase typed first); while the user types the phrase, it also
// grows its memory to what the derivation will use. Between operations, with nothing typed, no
// worker is kept. A worker that cannot start or dies
// becomes an ordinary failure with a message, so the panel's usual failure path shows it and
// releases its submit.
import { afterPaint } from '../common/after-paint.js';
import { clearWarmed, markStep, markWarmed } from './marks.js';
import { startWorker } from './source.js';
import { validMemlimit } from './warm-memory.js';

export const WORKER_FAILED = 'Crypto worker failed';

function describe(event) {
  const message = event && typeof event.message === 'string' ? event.message.trim() : '';
  return message === '' ? 'it could not start or stopped unexpectedly' : message;
}

// One started worker and what it has said so far. A failure before it was given a job is kept
// until then (`early`); `onEnd` takes the outcome once it has one. `warmed` is the memory it was
// asked to ready.
function launch() {
  const slot = {
    worker: null,
    createdAt: performance.timeOrigin + performance.now(),
    early: null,
    onEnd: null,
    warmed: 0,
  };
  const end = (outcome) => {
    if (slot.onEnd) slot.onEnd(outcome);
    else slot.early ??= outcome;
  };
  try {
    slot.worker = startWorker();
  } catch (failure) {
    slot.early = { failure: `${WORKER_FAILED}: ${describe(failure)}` };
    return slot;
  }
  slot.worker.addEventListener('message', (event) => {
    // The memory the worker was asked to ready is there: said on the page's timeline (for the
    // benchmark, which presses the button only then, as a person typing a phrase would).
    if (typeof event.data?.warmed === 'number') {
      if (slot === spare) markWarmed(event.data.warmed);
      return;
    }
    end({ answer: event.data });
  });
  slot.worker.addEventListener('error', (event) => {
    event.preventDefault?.();
    end({ failure: `${WORKER_FAILED}: ${describe(event)}` });
  });
  slot.worker.addEventListener('messageerror', () => {
    end({ failure: `${WORKER_FAILED}: its answer could not be read` });
  });
  return slot;
}

let spare = null;
let running = 0;
let preparing = false;

/**
 * Starts the next operation's worker now, unless one is already waiting, or an operation is
 * running (whose derivation a worker's start-up would slow down).
 */
function prepareWorker() {
  if (!spare && running === 0) spare = launch();
}

/**
 * Tells the next operation's worker (started now if there is none) how much memory its key
 * derivation will use, so it can have that memory ready before the submit. Only ever grows.
 */
export function warmWorker(memlimit) {
  if (!validMemlimit(memlimit)) return;
  prepareWorker();
  if (!spare || spare.early || !spare.worker || spare.warmed >= memlimit) return;
  spare.warmed = memlimit;
  try {
    spare.worker.postMessage({ warm: memlimit });
  } catch {
    // The job itself will meet the same trouble and report it.
  }
}

// A spare that failed before it was used may have met a passing trouble: the operation gets a
// fresh worker instead, whose own failure is then the one shown.
function takeWorker() {
  const slot = spare && !spare.early ? spare : launch();
  if (spare && spare !== slot) spare.worker?.terminate();
  spare = null;
  clearWarmed();
  return slot;
}

/**
 * Starts the next operation's worker once the page has painted what it is showing now: its
 * start-up would compete with that for the processor.
 */
export function prepareWorkerSoon() {
  if (spare || preparing) return;
  preparing = true;
  afterPaint().then(() => {
    preparing = false;
    prepareWorker();
  });
}

function markWorkerTimes(slot, times) {
  markStep('worker-created', slot.createdAt);
  if (!times) return;
  for (const [step, at] of Object.entries(times)) {
    if (typeof at === 'number') markStep(`worker-${step}`, at);
  }
}

/**
 * Runs `op` ("seal" or "open") with `options` in the prepared worker (or a new one). Resolves
 * with the operation's result; rejects with an Error carrying the engine's message unchanged, or
 * a "Crypto worker failed: ..." message when the worker itself failed.
 */
export function runInWorker(op, options) {
  return new Promise((resolve, reject) => {
    const slot = takeWorker();
    running += 1;
    let settled = false;
    const settle = (outcome) => {
      if (settled) return;
      settled = true;
      running -= 1;
      slot.worker?.terminate();
      markStep('answer');
      const answer = outcome.answer;
      markWorkerTimes(slot, answer?.times);
      if (answer && answer.ok === true) {
        resolve(answer.value);
      } else if (answer) {
        reject(new Error(typeof answer.message === 'string' ? answer.message : WORKER_FAILED));
      } else {
        reject(new Error(outcome.failure));
      }
    };
    if (slot.early) {
      settle(slot.early);
      return;
    }
    slot.onEnd = settle;
    try {
      slot.worker.postMessage({ op, options });
    } catch (failure) {
      settle({ failure: `${WORKER_FAILED}: ${describe(failure)}` });
    }
  });
}
