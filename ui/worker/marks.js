// The steps of the latest seal or open as performance marks on the page's timeline ("dovro-op-"
// and the step), for the benchmark to read. Each submit clears the previous operation's marks, so
// they never pile up. The latest worker that has readied its memory is marked too
// ("dovro-worker-warmed", with the bytes).
const PREFIX = 'dovro-op-';

/** Marks `step` now, or at `epochMs` (milliseconds since the epoch, e.g. from the worker). */
export function markStep(step, epochMs) {
  try {
    if (epochMs === undefined) performance.mark(PREFIX + step);
    else performance.mark(PREFIX + step, { startTime: epochMs - performance.timeOrigin });
  } catch {
    // A page without user timing, or a time before the page began: the mark is only a figure.
  }
}

export function beginOperation() {
  try {
    for (const entry of performance.getEntriesByType('mark')) {
      if (entry.name.startsWith(PREFIX)) performance.clearMarks(entry.name);
    }
  } catch {
    // As above.
  }
  markStep('submit');
}

const WARMED = 'dovro-worker-warmed';

/** Marks that the next operation's worker has `bytes` of memory ready (only the latest is kept). */
export function markWarmed(bytes) {
  clearWarmed();
  try {
    performance.mark(WARMED, { detail: { bytes } });
  } catch {
    // As above.
  }
}

/** The worker that readied its memory has been taken by an operation. */
export function clearWarmed() {
  try {
    performance.clearMarks(WARMED);
  } catch {
    // As above.
  }
}
