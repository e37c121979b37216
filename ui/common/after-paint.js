// Waits until the page has painted what it shows now: `frames` animation frames, then a task after
// the last. One frame is enough for the page's own painting; the frame after it is only drawn once
// the one before has been handed on to the screen, so two is the sign that it reached the screen.
// A hidden window gets no frames, so a short wait stands in there.
const HIDDEN_WINDOW_WAIT_MS = 100;

export function afterPaint(frames = 1, hiddenWaitMs = HIDDEN_WINDOW_WAIT_MS) {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, hiddenWaitMs);
    const frame = (left) =>
      requestAnimationFrame(() => {
        if (left > 1) return frame(left - 1);
        setTimeout(() => {
          clearTimeout(timer);
          resolve();
        }, 0);
      });
    frame(frames);
  });
}
