// Page events that tell the host bridge what became of the latest sealed vault. The vault logic
// and the host bridge are separate scripts; these document events are how they meet.

/**
 * A new vault was sealed (detail `{ id }`, its envelope ID): until it is saved or copied, it
 * exists nowhere but in this page.
 */
export const VAULT_SEALED_EVENT = 'dovro-vault-sealed';

/** The latest vault was kept (detail `{ how: 'copied' | 'saved', id }`). */
export const VAULT_KEPT_EVENT = 'dovro-vault-kept';

/**
 * Sent just before a result button starts a download (detail `{ id }`): the save it starts is for
 * that vault, so its outcome can be matched to it however late it settles.
 */
export const SAVE_FOR_EVENT = 'dovro-save-for';

/**
 * Sent just before a clipboard write of a secret (the opened message): the host marks that copy
 * secret, keeps it out of clipboard history and clears it again.
 */
export const SECRET_COPY_EVENT = 'dovro-secret-copy';

export function announce(name, detail = {}) {
  document.dispatchEvent(new CustomEvent(name, { detail }));
}
