// What a form's status line says about an action taken in its result panel (a copy, a save). The
// panel sits below the status line, so the line is brought into view: the result's buttons stay
// on screen and the answer shows above them.
import { messageOf } from '../common/message.js';
import { setStatus } from '../common/status.js';

export function reportResultAction(statusId, text, kind) {
  setStatus(statusId, text, kind);
  document.getElementById(statusId)?.scrollIntoView?.({ block: 'nearest' });
}

/**
 * `write` starts the clipboard write; a write that throws ends as a failed copy all the same.
 * `doneText` is the success text, or a function giving it once the write has ended.
 */
export function copyAndReport(statusId, write, doneText) {
  let written;
  try {
    written = Promise.resolve(write());
  } catch (failure) {
    written = Promise.reject(failure);
  }
  return written.then(
    () => reportResultAction(statusId, typeof doneText === 'function' ? doneText() : doneText, 'ok'),
    (failure) => reportResultAction(statusId, `Could not copy: ${messageOf(failure)}`, 'err'),
  );
}
