// A copy from a result panel, and what its form's status line says about it once the write ends.
import { messageOf } from '../common/message.js';
import { setStatus } from '../common/status.js';

/** `write` starts the clipboard write; a write that throws ends as a failed copy all the same. */
export function copyAndReport(statusId, write, doneText) {
  let written;
  try {
    written = Promise.resolve(write());
  } catch (failure) {
    written = Promise.reject(failure);
  }
  return written.then(
    () => setStatus(statusId, doneText, 'ok'),
    (failure) => setStatus(statusId, `Could not copy: ${messageOf(failure)}`, 'err'),
  );
}
