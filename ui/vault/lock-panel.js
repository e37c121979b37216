// Sealing: the deferred submit of the Lock form, the result panel and its three actions.
import { SAVE_SETTLED_EVENT } from '../common/saved.js';
import { setStatus } from '../common/status.js';
import { SAVE_FOR_EVENT, VAULT_KEPT_EVENT, VAULT_SEALED_EVENT, announce } from '../common/vault-events.js';
import {
  MESSAGES,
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
import { showPhraseBlock, wirePhraseBlock } from './phrase-block.js';
import { forgetGeneratedPhrase, isGeneratedPhrase } from './phrase-field.js';
import { getCurrentLockStrength } from './presets.js';
import { maskField } from './reveal.js';
import { wireReplaceQuestion } from './replace-question.js';
import { copyAndReport, reportResultAction } from './result-status.js';
import { regenerateNonce, regenerateSalt } from './salt-nonce.js';
import { state } from './state.js';
import { refreshPasswordStrength } from './strength-meter.js';

const STATUS_ID = 'vault-encrypt-status';
const ELAPSED_ID = 'vault-encrypt-elapsed';
// Everything besides the two fields that would change what the running seal makes.
const CHOICE_BUTTONS = '#vault-mode-self, #vault-mode-share, .app-presets button, #vault-pw-generate';

// The latest successful seal; the result buttons always act on this one. `kept` once it has
// been saved or copied.
let latest = null;

function bindResultActions(vault, envelopeId, sheetName) {
  latest = { vault, envelopeId, sheetName, kept: false };
}

/** Whether the result panel holds a vault that exists nowhere else yet. */
function latestUnkept() {
  return latest !== null && !latest.kept;
}

// Kept is a fact about one vault: a save or copy of an earlier one, however late it ends, says
// nothing about the latest.
function markKept(id, how) {
  if (!latest || latest.envelopeId !== id || latest.kept) return;
  latest.kept = true;
  announce(VAULT_KEPT_EVENT, { how, id });
}

// Names the vault a download is for, in the same turn as the download's click.
function saveLatest(download) {
  if (!latest) return;
  announce(SAVE_FOR_EVENT, { id: latest.envelopeId });
  download(latest);
}

// What the status calls a saved file, by the type the engine saves it as.
function savedKind(mime) {
  return mime.startsWith('application/json') ? 'vault file' : 'recovery sheet';
}

function reportSave({ mime = '', name, error }) {
  if (error !== undefined) reportResultAction(STATUS_ID, `Could not save: ${error}`, 'err');
  else reportResultAction(STATUS_ID, `Saved ${savedKind(mime)} ${name}`, 'ok');
}

function wireResultActions() {
  document.addEventListener(SAVE_SETTLED_EVENT, (event) => {
    const detail = event.detail ?? {};
    reportSave(detail);
    if (detail.name && detail.error === undefined) markKept(detail.vault, 'saved');
  });
  wirePhraseBlock();
  byId('vault-download-btn')?.addEventListener('click', () =>
    saveLatest(({ vault }) => downloadVault(vault)),
  );
  byId('vault-recovery-btn')?.addEventListener('click', () =>
    saveLatest(({ vault, sheetName, envelopeId }) => downloadRecoverySheet(vault, sheetName, envelopeId)),
  );
  byId('vault-copy-btn')?.addEventListener('click', () => {
    if (!latest) return;
    const { vault, envelopeId } = latest;
    const write = () => Promise.resolve(copyVaultText(vault)).then(() => markKept(envelopeId, 'copied'));
    copyAndReport(STATUS_ID, write, 'Copied vault text to clipboard');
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
  if (passwordStrength(password).score < MIN_STRENGTH_SCORE) throw new Error(MESSAGES.tooWeakToLock);
  // Decided now: the field is read-only while the worker seals, so it still holds this phrase.
  const shownPhrase = isGeneratedPhrase(password) ? password : null;

  return runInWorker('seal', {
    plaintext,
    password,
    mode: state.currentMode,
    salt: state.currentSalt,
    wrapNonce: state.currentNonce,
    opslimit: preset.opslimit,
    memlimit: preset.memlimit,
  }).then((vault) => ({ vault, shownPhrase }));
}

function showSealed({ vault, shownPhrase }) {
  const messageBox = byId('vault-encrypt-message');
  const phraseField = byId('vault-encrypt-password');
  if (messageBox) messageBox.value = '';
  if (phraseField) {
    phraseField.value = '';
    // Whatever is typed next is a new secret: it starts hidden, shown only on request.
    maskField(phraseField);
  }
  forgetGeneratedPhrase();
  const envelopeId = computeEnvelopeId(vault);
  const sheetName = sheetFileName(new Date());
  // A salt or nonce that sealed a vault is never offered to the next one.
  regenerateNonce();
  regenerateSalt();
  refreshPasswordStrength();
  showPhraseBlock(shownPhrase);
  showResult(vault, envelopeId);
  bindResultActions(vault, envelopeId, sheetName);
  announce(VAULT_SEALED_EVENT, { id: envelopeId });
  setStatus(STATUS_ID, 'Locked! Save the box file and remember your secret phrase.', 'ok');
}

export function wireEncryptForm() {
  const form = byId('vault-encrypt-form');
  if (!form) return;
  wireResultActions();
  // Registered before the seal's own submit handler, so it can hold a submit back.
  wireReplaceQuestion(form, latestUnkept);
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
    // Once a phrase is being typed, the chosen preset's memory is readied for the seal.
    memoryNeeded: () => (byId('vault-encrypt-password')?.value ? getCurrentLockStrength().memlimit : null),
    // The strength meter decides whether "Lock it" may be pressed again.
    settle: refreshPasswordStrength,
  });
}
