// Waits until the page has painted what it shows now: the next frame, then a task after it. A
// hidden window gets no frames, so a short wait stands in there.
const HIDDEN_WINDOW_WAIT_MS = 100;

export function afterPaint() {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, HIDDEN_WINDOW_WAIT_MS);
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(timer);
        resolve();
      }, 0),
    );
  });
}
