// Keeping the latest vault: its file and its recovery sheet saved through the host (the native
// save dialog in the app, a download in a browser), its single-line text copied.
import { pageHost } from '../host/host.js';
import {
  buildRecoverySheet,
  fileForm,
  recoverySheetFileName,
  vaultFileName,
  vaultToText,
} from '../engine/index.js';

export const VAULT_FILE_TYPE = 'application/json';
export const SHEET_TYPE = 'text/plain;charset=utf-8';

/**
 * Resolves with the saved file's name, or null when nothing was saved or the host does not say.
 * `envelopeId` names the vault, so the host marks that one kept and no later one.
 */
export function downloadVault(record, envelopeId, host = pageHost()) {
  return host.saveFile({
    filename: vaultFileName(),
    mime: VAULT_FILE_TYPE,
    text: fileForm(record),
    vault: envelopeId,
  });
}

/** As downloadVault, for the recovery sheet naming `fileName` and `envelopeId`. */
export function downloadRecoverySheet(record, fileName, envelopeId, host = pageHost()) {
  const text = buildRecoverySheet(record, fileName, envelopeId);
  return host.saveFile({ filename: recoverySheetFileName(), mime: SHEET_TYPE, text, vault: envelopeId });
}

/** Copies the single-line text; resolves or rejects as the host's clipboard write does. */
export function copyVaultText(record, host = pageHost()) {
  return copyText(vaultToText(record), host);
}

/** Copies `text`; resolves or rejects as the host's clipboard write does. */
export function copyText(text, host = pageHost()) {
  // A write that throws instead of rejecting still ends as a failed completion for the caller.
  try {
    return Promise.resolve(host.copyText(text));
  } catch (err) {
    return Promise.reject(err);
  }
}
