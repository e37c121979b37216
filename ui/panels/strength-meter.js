// The live strength meter under the Lock panel's phrase field, and the gate it puts on "Lock it".
import { MAX_SCORE, MIN_STRENGTH_SCORE, STRONG_SCORE, passwordStrength } from '../engine/index.js';
import { byId } from './dom.js';
import { state } from './state.js';

export const WEAK_PHRASE_TITLE = 'Phrase is too weak. Use 4+ random words or the generator button.';

function fillColour(score) {
  if (score < MIN_STRENGTH_SCORE) return 'var(--meter-weak)';
  if (score < STRONG_SCORE) return 'var(--meter-okay)';
  return 'var(--meter-strong)';
}

/** Score as a whole percent of the maximum, halves rounded up. */
export function fillWidth(score) {
  return `${Math.floor((score / MAX_SCORE) * 100 + 0.5)}%`;
}

export function refreshPasswordStrength() {
  const field = byId('vault-encrypt-password');
  const meter = byId('vault-pw-strength');
  if (!field || !meter) return;
  const submit = byId('vault-encrypt-submit');
  const hint = byId('vault-pw-hint');

  const result = passwordStrength(field.value);
  const weak = result.score < MIN_STRENGTH_SCORE;

  const fill = meter.querySelector('.vault-pw-strength-fill');
  if (fill) {
    // Set through the style object: the served policy ignores style attributes, not this.
    fill.style.width = fillWidth(result.score);
    fill.style.backgroundColor = fillColour(result.score);
  }
  const label = meter.querySelector('.vault-pw-strength-label');
  if (label) label.textContent = result.label;
  // A screen reader reads the meter's value, and the label as its spoken form.
  meter.setAttribute('aria-valuenow', String(result.score));
  meter.setAttribute('aria-valuetext', result.label);

  if (state.formsEnabledAfterSelfTest && submit) {
    submit.disabled = weak;
    submit.title = weak ? WEAK_PHRASE_TITLE : '';
  }

  if (hint) {
    hint.textContent = field.value === '' ? '' : result.hint;
    hint.className = weak ? 'app-pw-hint vault-pw-hint-weak' : 'app-pw-hint vault-pw-hint-ok';
  }
}
