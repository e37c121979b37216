// Help for a person who brings a vault by hand: after a wrong phrase, what phrases are like; for a
// single-line text that chat or mail damaged, what is wrong and a button that repairs it. Nothing
// changes the vault text box unless the button is pressed.
import { describeDamage, diagnoseVaultText } from '../engine/repair.js';

export const WRONG_PHRASE = 'Could not decrypt: wrong phrase or tampered vault';
export const PHRASE_HINT =
  'Phrases are exact: capitals, spaces and hyphens all count. Press Show beside the phrase to see what you typed.';
export const REPAIR_LABEL = 'Repair the vault text';
// Damage is looked for only in texts a person could have pasted; a kept-aside file is no chat text.
const LOOK_UP_TO = 64 * 1024;

function note(id, className) {
  const element = document.createElement('div');
  element.id = id;
  element.className = `${className} vault-hidden`;
  element.setAttribute('aria-live', 'polite');
  return element;
}

/**
 * Places the hint and the repair offer under the Open panel's status line and keeps the offer in
 * step with the box. Returns `phraseFailed(message)`, to call with each failure of opening.
 */
export function wireTypingHelp({ status, input, text, replace }) {
  if (!status || !input) return () => {};
  const hint = note('vault-decrypt-phrase-hint', 'app-open-hint');
  hint.textContent = PHRASE_HINT;
  const repair = note('vault-decrypt-repair', 'app-open-repair');
  const words = document.createElement('p');
  const button = document.createElement('button');
  button.type = 'button';
  button.id = 'vault-decrypt-repair-btn';
  button.className = 'app-btn-small';
  button.textContent = REPAIR_LABEL;
  repair.append(words, button);
  status.after(hint, repair);

  let repaired = null;
  function check() {
    hint.classList.add('vault-hidden');
    const current = text();
    const diagnosis = current.length <= LOOK_UP_TO ? diagnoseVaultText(current) : null;
    repaired = diagnosis?.repaired ?? null;
    if (!diagnosis) {
      repair.classList.add('vault-hidden');
      return;
    }
    words.textContent =
      describeDamage(diagnosis) +
      (repaired ? ' The button below puts the text back together; nothing else is changed.' : '');
    button.classList.toggle('vault-hidden', repaired === null);
    repair.classList.remove('vault-hidden');
  }
  input.addEventListener('input', check);
  button.addEventListener('click', () => {
    if (repaired === null) return;
    replace(repaired);
    input.focus();
  });
  check();

  return (message) => {
    hint.classList.toggle('vault-hidden', message !== WRONG_PHRASE);
  };
}
