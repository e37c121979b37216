// The Lock panel's phrase field: every change re-scores it, and the generator button fills it.
import { generatePassphrase } from '../engine/index.js';
import { byId } from './dom.js';
import { hidePhraseBlock } from './phrase-block.js';
import { revealField } from './reveal.js';
import { refreshPasswordStrength } from './strength-meter.js';

// The phrase the generator last put into the field, while the field still holds exactly it; the
// Lock result shows only such a phrase, since the user may never have read it.
let generated = null;

function fillGeneratedPhrase() {
  const field = byId('vault-encrypt-password');
  if (!field) return;
  // The user has to be able to read a phrase they never typed, or they cannot remember it.
  revealField(field);
  field.value = generatePassphrase();
  generated = field.value;
  // A phrase shown from an earlier seal is not the one the next seal will use.
  hidePhraseBlock();
  refreshPasswordStrength();
}

function phraseEdited() {
  const field = byId('vault-encrypt-password');
  if (generated !== null && field?.value !== generated) generated = null;
  refreshPasswordStrength();
}

/** Whether `phrase` is the generated one, unchanged since the generator made it. */
export function isGeneratedPhrase(phrase) {
  return generated !== null && phrase === generated;
}

/** Forgets the generated phrase (the field no longer holds it). */
export function forgetGeneratedPhrase() {
  generated = null;
}

export function wirePhraseField() {
  byId('vault-pw-generate')?.addEventListener('click', fillGeneratedPhrase);
  byId('vault-encrypt-password')?.addEventListener('input', phraseEdited);
  refreshPasswordStrength();
}
