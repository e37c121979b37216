// The Lock panel's choices before a seal: who the message is for, the lock strength preset, the
// salt and wrap nonce drawn ahead, and the phrase generator.
import {
  LOCK_PRESETS,
  NONCE_BYTES,
  SALT_BYTES,
  b64urlEncode,
  generatePassphrase,
  getLockPreset,
} from '../engine/index.js';
import { byId } from './dom.js';
import { revealField } from './reveal.js';
import { state } from './state.js';
import { refreshPasswordStrength } from './strength-meter.js';

const MODE_TEXTS = {
  self: {
    headline: 'Encrypt a note for yourself',
    helper:
      'Type a message and a password. Save the vault file. Remember the password. You can decrypt it later on any device.',
  },
  share: {
    headline: 'Send a secret to someone',
    helper:
      'Share a password with the recipient on a separate channel (call them, text them). Encrypt with that password. Send them the vault file by any means. They paste the file and the password to read it.',
  },
};

function markPressed(button, on) {
  if (!button) return;
  button.setAttribute('aria-pressed', on ? 'true' : 'false');
}

export function setMode(mode) {
  state.currentMode = mode;
  const self = byId('vault-mode-self');
  const share = byId('vault-mode-share');
  if (self) self.classList.toggle('vault-mode-active', mode === 'self');
  if (share) share.classList.toggle('vault-mode-active', mode === 'share');
  markPressed(self, mode === 'self');
  markPressed(share, mode === 'share');
  const texts = mode === 'self' ? MODE_TEXTS.self : MODE_TEXTS.share;
  const headline = byId('vault-mode-headline');
  const helper = byId('vault-mode-helper');
  if (headline) headline.textContent = texts.headline;
  if (helper) helper.textContent = texts.helper;
}

export function wireModeChooser() {
  byId('vault-mode-self')?.addEventListener('click', () => setMode('self'));
  byId('vault-mode-share')?.addEventListener('click', () => setMode('share'));
  setMode('self');
}

function isPresetKey(key) {
  return Object.prototype.hasOwnProperty.call(LOCK_PRESETS, key);
}

export function getCurrentLockStrength() {
  return getLockPreset(state.currentPresetKey);
}

export function refreshLockStrengthButtons() {
  for (const key of Object.keys(LOCK_PRESETS)) {
    const button = byId(`vault-lock-preset-${key}`);
    if (!button) continue;
    const chosen = key === state.currentPresetKey;
    button.classList.toggle('vault-preset-active', chosen);
    markPressed(button, chosen);
  }
}

export function setLockStrength(key) {
  if (!isPresetKey(key)) return;
  state.currentPresetKey = key;
  refreshLockStrengthButtons();
}

function randomBytes(length) {
  return globalThis.sodium.randombytes_buf(length);
}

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

function fillGeneratedPhrase() {
  const field = byId('vault-encrypt-password');
  if (!field) return;
  // The user has to be able to read a phrase they never typed, or they cannot remember it.
  revealField(field);
  field.value = generatePassphrase();
  refreshPasswordStrength();
}

export function wireKnobControls() {
  byId('vault-regen-nonce')?.addEventListener('click', regenerateNonce);
  byId('vault-regen-salt')?.addEventListener('click', regenerateSalt);
  for (const key of Object.keys(LOCK_PRESETS)) {
    byId(`vault-lock-preset-${key}`)?.addEventListener('click', () => setLockStrength(key));
  }
  byId('vault-pw-generate')?.addEventListener('click', fillGeneratedPhrase);
  byId('vault-encrypt-password')?.addEventListener('input', refreshPasswordStrength);
  refreshLockStrengthButtons();
  refreshPasswordStrength();
}
