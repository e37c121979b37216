// Waits until the page has painted what it shows now: `frames` animation frames, then a task after
// the last. One frame is enough for the page's own painting; the frame after it is only drawn once
// the one before has been handed on to the screen, so two is the sign that it reached the screen.
// A hidden page gets no frames, so a short wait stands in there. A visible page waits for its
// frames however busy the machine is; the long guard only keeps one that never gets any (a
// window the system stopped drawing without saying it is hidden) from waiting for ever.
const HIDDEN_WINDOW_WAIT_MS = 100;
const NO_FRAMES_GUARD_MS = 2000;

export function afterPaint(frames = 1, hiddenWaitMs = HIDDEN_WINDOW_WAIT_MS) {
  return new Promise((resolve) => {
    let timer;
    const done = () => {
      clearTimeout(timer);
      document.removeEventListener('visibilitychange', arm);
      resolve();
    };
    function arm() {
      clearTimeout(timer);
      timer = setTimeout(done, document.hidden ? hiddenWaitMs : NO_FRAMES_GUARD_MS);
    }
    document.addEventListener('visibilitychange', arm);
    arm();
    const frame = (left) =>
      requestAnimationFrame(() => {
        if (left > 1) return frame(left - 1);
        setTimeout(done, 0);
      });
    frame(frames);
  });
}
