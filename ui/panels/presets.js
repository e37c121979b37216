// The lock strength buttons: which Argon2id preset the next seal uses.
import { LOCK_PRESETS, getLockPreset } from '../engine/index.js';
import { byId, markPressed } from './dom.js';
import { state } from './state.js';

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

export function wirePresetButtons() {
  for (const key of Object.keys(LOCK_PRESETS)) {
    byId(`vault-lock-preset-${key}`)?.addEventListener('click', () => setLockStrength(key));
  }
  refreshLockStrengthButtons();
}
