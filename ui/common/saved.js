// How the host bridge tells the vault logic that a save it handed to the host has ended: a
// document event, since the two scripts share nothing else. Sent only when the host knows the
// outcome (the shell's save dialog); a cancelled dialog sends nothing.

export const SAVE_SETTLED_EVENT = 'dovro-save-settled';

/**
 * @param {{ mime: string, name?: string, error?: string, vault?: string | null }} detail the saved
 *   file's name, or the failure's text; `mime` is the type of what was saved, which tells a vault
 *   file from a sheet; `vault` the envelope ID the save was started for (null when unknown)
 */
export function announceSaveSettled(detail) {
  document.dispatchEvent(new CustomEvent(SAVE_SETTLED_EVENT, { detail }));
}
