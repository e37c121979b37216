// While a seal or an open runs in the crypto worker, its form shows that it is working: the
// fields that decide what is sealed or opened are read-only and the choice buttons disabled (so
// nothing typed meanwhile is lost or silently left out), and an elapsed-time indicator counts up
// beside the status line. The returned function puts everything back as it was.

const TICK_MS = 100;

function formatElapsed(ms) {
  return `${(ms / 1000).toFixed(1)} s elapsed`;
}

function startElapsed(indicator) {
  if (!indicator) return () => {};
  const started = performance.now();
  const show = () => {
    indicator.textContent = formatElapsed(performance.now() - started);
  };
  show();
  indicator.hidden = false;
  // It is the sign of life while the form waits: keep it in view below the status line.
  indicator.scrollIntoView?.({ block: 'nearest' });
  const timer = setInterval(show, TICK_MS);
  return () => {
    clearInterval(timer);
    indicator.hidden = true;
    indicator.textContent = '';
  };
}

/**
 * Holds a form while its operation runs. `fields` become read-only, `buttons` disabled (each only
 * if it was not already); `elapsedId` names the indicator to run. Returns the release function.
 */
export function holdForm({ fields = [], buttons = [], elapsedId }) {
  const restore = [];
  for (const field of fields) {
    if (!field || field.readOnly) continue;
    field.readOnly = true;
    restore.push(() => (field.readOnly = false));
  }
  for (const button of buttons) {
    if (!button || button.disabled) continue;
    button.disabled = true;
    restore.push(() => (button.disabled = false));
  }
  const stopElapsed = startElapsed(document.getElementById(elapsedId));
  let released = false;
  return () => {
    if (released) return;
    released = true;
    stopElapsed();
    for (const undo of restore) undo();
  };
}
