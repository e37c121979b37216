// While a seal or an open runs in the crypto worker, its form shows that it is working: the status
// line says so, the submit button is disabled, the fields that decide what is sealed or opened are
// read-only and the choice buttons disabled (so nothing typed meanwhile is lost or silently left
// out), and an elapsed-time indicator counts up beside the status line. Once the operation settles,
// everything is put back as it was.
import { messageOf } from '../common/message.js';
import { setStatus } from '../common/status.js';
import { prepareWorkerSoon, warmWorker } from '../worker/client.js';
import { beginOperation, markStep } from '../worker/marks.js';
import { wireQuietSubmit } from './quiet-submit.js';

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
function holdForm({ fields = [], buttons = [], elapsedId }) {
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

/**
 * Runs `work` on each submit of `form`, one at a time; a submit meanwhile is ignored. While it runs,
 * `statusId` shows `workingText`, `submit` is disabled and the form is held (`held()` names its
 * fields and buttons at that moment, `elapsedId` its indicator). `memoryNeeded()`, if given, says
 * how many bytes the next submit's key derivation would use (or nothing while that is unknown). `show` puts the result on the page;
 * a failure's text goes to the status line instead. Then, in the same turn (so nothing that watches
 * the status line sees the form still held), the form is released and `settle` runs: by default it
 * enables `submit` again; a form whose button has a gate of its own passes what re-decides it.
 * Returns `{ idle(), working() }`: `idle()` is a promise that settles once no operation runs (at
 * once when none does), for what must not change the form under a running one.
 */
export function wireBusySubmit(
  form,
  { submit, statusId, workingText, elapsedId, held, work, show, settle, memoryNeeded },
) {
  const afterwards =
    settle ??
    (() => {
      if (submit) submit.disabled = false;
    });
  wireQuietSubmit(form);
  let working = false;
  let running = Promise.resolve();
  // Using the form (a key, a click, text typed or dropped) starts the worker its next submit will
  // need, if none is waiting yet; until then, no worker holds memory.
  for (const type of ['input', 'keydown', 'pointerdown', 'dragenter']) {
    form.addEventListener(type, prepareWorkerSoon, true);
  }
  // Once the form says what its derivation will need (a phrase is typed, a cost is known), the
  // worker readies that memory while the user is still typing.
  if (memoryNeeded) {
    const warm = () => {
      if (!working) warmWorker(memoryNeeded());
    };
    form.addEventListener('input', warm);
    form.addEventListener('click', warm);
  }
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (working) return;
    working = true;
    beginOperation();
    setStatus(statusId, workingText, 'info');
    if (submit) submit.disabled = true;
    const release = holdForm({ ...held(), elapsedId });
    // The derivation runs in the crypto worker, so the page stays free to paint and take input:
    // the job is handed over at once, and the status above is painted while the worker runs it.
    running = (async () => {
      markStep('deferred');
      try {
        show(await work());
        markStep('shown');
      } catch (failure) {
        setStatus(statusId, messageOf(failure), 'err');
      } finally {
        release();
        working = false;
        afterwards();
      }
    })();
  });
  return { idle: () => running, working: () => working };
}
