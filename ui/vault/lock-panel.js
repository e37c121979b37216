// Sealing: the deferred submit of the Lock form, the result panel and its three actions.
import { messageOf } from '../common/message.js';
import { setStatus } from '../common/status.js';
import { VAULT_KEPT_EVENT, VAULT_SEALED_EVENT, announce } from '../common/vault-events.js';
import {
  MIN_STRENGTH_SCORE,
  computeEnvelopeId,
  copyVaultText,
  downloadRecoverySheet,
  downloadVault,
  fileForm,
  passwordStrength,
  sheetFileName,
} from '../engine/index.js';
import { wireBusySubmit } from '../worker/busy-form.js';
import { runInWorker } from '../worker/client.js';
import { byId } from './dom.js';
import { getCurrentLockStrength } from './presets.js';
import { regenerateNonce, regenerateSalt } from './salt-nonce.js';
import { state } from './state.js';
import { refreshPasswordStrength } from './strength-meter.js';

const STATUS_ID = 'vault-encrypt-status';
const ELAPSED_ID = 'vault-encrypt-elapsed';
// Everything besides the two fields that would change what the running seal makes.
const CHOICE_BUTTONS = '#vault-mode-self, #vault-mode-share, .app-presets button, #vault-pw-generate';
const TOO_WEAK_TO_LOCK = 'Phrase is too weak to lock. Use 4+ random words or click the generator button.';

// The latest successful seal; the result buttons always act on this one.
let latest = null;

function bindResultActions(vault, envelopeId, sheetName) {
  latest = { vault, envelopeId, sheetName };
}

function wireResultActions() {
  byId('vault-download-btn')?.addEventListener('click', () => {
    if (latest) downloadVault(latest.vault);
  });
  byId('vault-recovery-btn')?.addEventListener('click', () => {
    if (latest) downloadRecoverySheet(latest.vault, latest.sheetName, latest.envelopeId);
  });
  byId('vault-copy-btn')?.addEventListener('click', () => {
    if (!latest) return;
    let write;
    try {
      write = Promise.resolve(copyVaultText(latest.vault));
    } catch (failure) {
      write = Promise.reject(failure);
    }
    write.then(
      () => {
        setStatus(STATUS_ID, 'Copied vault text to clipboard', 'ok');
        announce(VAULT_KEPT_EVENT, { how: 'copied' });
      },
      (failure) => setStatus(STATUS_ID, `Could not copy: ${messageOf(failure)}`, 'err'),
    );
  });
}

function showResult(vault, envelopeId) {
  const json = byId('vault-encrypt-result-json');
  const id = byId('vault-encrypt-result-envelope-id');
  if (json) json.textContent = fileForm(vault);
  if (id) id.textContent = envelopeId;
  const panel = byId('vault-encrypt-result');
  if (panel) {
    panel.classList.remove('vault-hidden');
    // The result is what the user came for; bring it into view under the status line.
    panel.scrollIntoView?.({ block: 'nearest' });
  }
}

// Seals what the form holds, in the crypto worker.
function seal() {
  const messageBox = byId('vault-encrypt-message');
  const phraseField = byId('vault-encrypt-password');
  const plaintext = messageBox ? messageBox.value : '';
  const password = phraseField ? phraseField.value : '';
  const preset = getCurrentLockStrength();
  if (passwordStrength(password).score < MIN_STRENGTH_SCORE) throw new Error(TOO_WEAK_TO_LOCK);

  return runInWorker('seal', {
    plaintext,
    password,
    mode: state.currentMode,
    salt: state.currentSalt,
    wrapNonce: state.currentNonce,
    opslimit: preset.opslimit,
    memlimit: preset.memlimit,
  });
}

function showSealed(vault) {
  const messageBox = byId('vault-encrypt-message');
  const phraseField = byId('vault-encrypt-password');
  if (messageBox) messageBox.value = '';
  if (phraseField) phraseField.value = '';
  const envelopeId = computeEnvelopeId(vault);
  const sheetName = sheetFileName(new Date());
  // A salt or nonce that sealed a vault is never offered to the next one.
  regenerateNonce();
  regenerateSalt();
  refreshPasswordStrength();
  showResult(vault, envelopeId);
  bindResultActions(vault, envelopeId, sheetName);
  announce(VAULT_SEALED_EVENT);
  setStatus(STATUS_ID, 'Locked! Save the box file and remember your secret phrase.', 'ok');
}

export function wireEncryptForm() {
  const form = byId('vault-encrypt-form');
  if (!form) return;
  wireResultActions();
  wireBusySubmit(form, {
    submit: byId('vault-encrypt-submit'),
    statusId: STATUS_ID,
    workingText: 'Encrypting...',
    elapsedId: ELAPSED_ID,
    held: () => ({
      fields: [byId('vault-encrypt-message'), byId('vault-encrypt-password')],
      buttons: Array.from(document.querySelectorAll(CHOICE_BUTTONS)),
    }),
    work: seal,
    show: showSealed,
    // The strength meter decides whether "Lock it" may be pressed again.
    settle: refreshPasswordStrength,
  });
}
