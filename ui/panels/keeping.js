// Keeps a host that guards quitting told what a quit would lose: the latest sealed vault while it
// is still unkept (named by its envelope ID, so that a late save of an earlier vault keeps
// nothing), and a message typed into the Lock panel that was never locked. The reports go one at
// a time, in the order the page made them: the shell runs its commands on several threads, and a
// later report overtaken by an earlier one would leave it believing the wrong thing.
import { pageHost } from '../host/host.js';

const MESSAGE_ID = 'vault-encrypt-message';

let chain = Promise.resolve();
const last = new Map();

function report(what, value, send) {
  chain = chain.then(() => {
    const key = JSON.stringify(value);
    if (last.get(what) === key) return undefined;
    last.set(what, key);
    return send(value).catch((err) => console.error(`DOVRO: ${what} failed:`, err));
  });
  // Window tests wait on this before they quit: the shell has then heard every report so far.
  if (globalThis.__DOVRO_TEST__) globalThis.__DOVRO_TEST__.reported = chain;
}

/** Whether the Lock panel's message box holds something worth asking about. */
export function typedMessage() {
  const box = document.getElementById(MESSAGE_ID);
  return Boolean(box) && box.value.trim() !== '';
}

/** `vault` is the envelope ID of the vault the report is about. */
export function reportUnkept(unkept, vault) {
  report('setUnkept', { unkept, vault }, (v) => pageHost().setUnkept(v.unkept, v.vault));
}

/** Reports whether the message box now holds a message that would be lost. */
export function reportTyped() {
  report('setTypedMessage', typedMessage(), (v) => pageHost().setTypedMessage(v));
}

export function wireTypedMessage() {
  document.addEventListener('input', (event) => {
    if (event.target?.id === MESSAGE_ID) reportTyped();
  });
}
