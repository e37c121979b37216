// Keeps the shell told whether the latest sealed vault is still unkept, so that quitting while
// it is asks first instead of losing it.
import { SAVE_SETTLED_EVENT } from '../common/saved.js';
import { VAULT_KEPT_EVENT, VAULT_SEALED_EVENT } from '../common/vault-events.js';

export function wireVaultKeeping(bridge) {
  const report = (unkept) =>
    bridge.setUnkeptVault(unkept).catch((err) => console.error('DOVRO: setUnkeptVault failed:', err));
  document.addEventListener(VAULT_SEALED_EVENT, () => report(true));
  document.addEventListener(VAULT_KEPT_EVENT, () => report(false));
  // The page saves nothing but the latest vault's file and recovery sheet; a failed save keeps
  // nothing.
  document.addEventListener(SAVE_SETTLED_EVENT, (event) => {
    if (event.detail?.name) report(false);
  });
}
