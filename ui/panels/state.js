// What the vault logic keeps between clicks. One set per page load; nothing is ever stored.
import { DEFAULT_PRESET_KEY } from '../engine/index.js';

export const state = {
  currentMode: 'self',
  currentNonce: null,
  currentSalt: null,
  currentPresetKey: DEFAULT_PRESET_KEY,
  // Until the self-test passes, nothing may enable the Lock submit, the strength gate included.
  formsEnabledAfterSelfTest: false,
};
