// Page events that tell the host bridge what became of the latest sealed vault. The vault logic
// and the host bridge are separate scripts; these document events are how they meet.

/** A new vault was sealed: until it is saved or copied, it exists nowhere but in this page. */
export const VAULT_SEALED_EVENT = 'dovro-vault-sealed';

/** The latest vault was copied (detail `{ how: 'copied' }`); a save says so with its own event. */
export const VAULT_KEPT_EVENT = 'dovro-vault-kept';

export function announce(name, detail = {}) {
  document.dispatchEvent(new CustomEvent(name, { detail }));
}
