// Holds back what the page's crypto workers answer, so that a test can look at a form in the middle
// of an operation however fast or slow the machine derives. Runs inside the page (Playwright's
// init script, or WebDriver's execute as `(${holdAnswers})()`), before the page starts a worker:
// while `window.__answers.held` is set, each answer is queued (`arrived` records when it came) and
// `window.__releaseAnswers()` delivers the queue in order. The workers themselves run as ever.
export function holdAnswers() {
  const answers = (window.__answers = { held: false, queue: [], arrived: [] });
  const add = Worker.prototype.addEventListener;
  Worker.prototype.addEventListener = function (type, listener, options) {
    if (type !== 'message') return add.call(this, type, listener, options);
    const held = (event) => {
      if (!answers.held) return listener.call(this, event);
      answers.arrived.push(performance.now());
      answers.queue.push(() => listener.call(this, event));
    };
    return add.call(this, type, held, options);
  };
  window.__releaseAnswers = () => {
    answers.held = false;
    for (const deliver of answers.queue.splice(0)) deliver();
  };
}

/** In-page statements that start holding the next answers, and that deliver them. */
export const HOLD = 'window.__answers.held = true;';
export const RELEASE = 'window.__releaseAnswers();';
