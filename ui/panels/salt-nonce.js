// The salt and wrap nonce drawn ahead of the next seal, shown beside their "new" buttons.
import { NONCE_BYTES, SALT_BYTES, b64urlEncode, randomBytes } from '../engine/index.js';
import { byId } from './dom.js';
import { state } from './state.js';

export function refreshNonceDisplay() {
  const span = byId('vault-knob-nonce-value');
  if (span) span.textContent = state.currentNonce ? b64urlEncode(state.currentNonce) : '';
}

export function refreshSaltDisplay() {
  const span = byId('vault-knob-salt-value');
  if (span) span.textContent = state.currentSalt ? b64urlEncode(state.currentSalt) : '';
}

export function regenerateNonce() {
  state.currentNonce = randomBytes(NONCE_BYTES);
  refreshNonceDisplay();
}

export function regenerateSalt() {
  state.currentSalt = randomBytes(SALT_BYTES);
  refreshSaltDisplay();
}

export function wireRedrawButtons() {
  byId('vault-regen-nonce')?.addEventListener('click', regenerateNonce);
  byId('vault-regen-salt')?.addEventListener('click', regenerateSalt);
}
