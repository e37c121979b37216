// Saving and copying through the page's own facilities: a download link for an object URL, and
// the clipboard's writeText. In the app the host bridge turns both into native operations.
import { fileForm } from './json.js';
import { buildRecoverySheet, recoverySheetFileName, vaultFileName, vaultToText } from './textforms.js';

const REVOKE_AFTER_MS = 1000;

/** Offers `text` as a download: an object URL for a Blob, a link clicked and removed at once. */
export function offerDownload(text, mime, fileName) {
  const url = URL.createObjectURL(new Blob([text], { type: mime }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), REVOKE_AFTER_MS);
}

export function downloadVault(record) {
  offerDownload(fileForm(record), 'application/json', vaultFileName());
}

export function downloadRecoverySheet(record, fileName, envelopeId) {
  const sheet = buildRecoverySheet(record, fileName, envelopeId);
  offerDownload(sheet, 'text/plain;charset=utf-8', recoverySheetFileName());
}

/** Hands the single-line text to the page clipboard; resolves or rejects as the write does. */
export function copyVaultText(record) {
  return copyText(vaultToText(record));
}

/** Hands `text` to the page clipboard; resolves or rejects as the write does. */
export function copyText(text) {
  const clipboard = globalThis.navigator?.clipboard;
  if (!clipboard || typeof clipboard.writeText !== 'function') {
    return Promise.reject(new Error('Clipboard API not available'));
  }
  // A write that throws instead of rejecting still ends as a failed completion for the caller.
  try {
    return Promise.resolve(clipboard.writeText(text));
  } catch (err) {
    return Promise.reject(err);
  }
}
