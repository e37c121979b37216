// Keeps the shell told what a quit would lose: the latest sealed vault while it is still unkept,
// and a message typed into the Lock panel that was never locked. The reports go one at a time, in
// the order the page made them: the shell runs its commands on several threads, and a later
// report overtaken by an earlier one would leave it believing the wrong thing.
import { VAULT_KEPT_EVENT, VAULT_SEALED_EVENT } from '../common/vault-events.js';

const MESSAGE_ID = 'vault-encrypt-message';

/** Whether the Lock panel's message box holds something worth asking about. */
export function typedMessage() {
  const box = document.getElementById(MESSAGE_ID);
  return Boolean(box) && box.value.trim() !== '';
}

export function wireVaultKeeping(bridge) {
  let chain = Promise.resolve();
  const last = new Map();
  const report = (what, value, send) => {
    chain = chain.then(() => {
      if (last.get(what) === value) return undefined;
      last.set(what, value);
      return send(value).catch((err) => console.error(`DOVRO: ${what} failed:`, err));
    });
    // Window tests wait on this before they quit: the shell has then heard every report so far.
    if (globalThis.__DOVRO_TEST__) globalThis.__DOVRO_TEST__.reported = chain;
  };
  const reportVault = (unkept) => report('setUnkeptVault', unkept, (v) => bridge.setUnkeptVault(v));
  const reportTyped = () => report('setTypedMessage', typedMessage(), (v) => bridge.setTypedMessage(v));

  // The vault is reported before the emptied message box: in between, a quit still asks.
  document.addEventListener(VAULT_SEALED_EVENT, () => {
    reportVault(true);
    reportTyped();
  });
  // The Lock panel sends this only for the latest vault, so a late save of an earlier one
  // keeps nothing.
  document.addEventListener(VAULT_KEPT_EVENT, () => reportVault(false));
  document.addEventListener('input', (event) => {
    if (event.target?.id === MESSAGE_ID) reportTyped();
  });
}
