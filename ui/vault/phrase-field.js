// The Lock panel's phrase field: every change re-scores it, and the generator button fills it.
import { generatePassphrase } from '../engine/index.js';
import { byId } from './dom.js';
import { revealField } from './reveal.js';
import { refreshPasswordStrength } from './strength-meter.js';

function fillGeneratedPhrase() {
  const field = byId('vault-encrypt-password');
  if (!field) return;
  // The user has to be able to read a phrase they never typed, or they cannot remember it.
  revealField(field);
  field.value = generatePassphrase();
  refreshPasswordStrength();
}

export function wirePhraseField() {
  byId('vault-pw-generate')?.addEventListener('click', fillGeneratedPhrase);
  byId('vault-encrypt-password')?.addEventListener('input', refreshPasswordStrength);
  refreshPasswordStrength();
}
