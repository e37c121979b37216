// Sealing: the deferred submit of the Lock form, the result panel and its three actions.
import { SHELL, pageHost } from '../host/host.js';
import { messageOf } from '../common/message.js';
import { setStatus } from '../common/status.js';
import {
  MESSAGES,
  MIN_STRENGTH_SCORE,
  computeEnvelopeId,
  fileForm,
  passwordStrength,
  sheetFileName,
} from '../engine/index.js';
import { printRecoverySheet } from '../print/sheet-view.js';
import { wireBusySubmit } from './busy-form.js';
import { runInWorker } from '../worker/client.js';
import { byId } from './dom.js';
import { showPhraseBlock, wirePhraseBlock } from './phrase-block.js';
import { forgetGeneratedPhrase, isGeneratedPhrase } from './phrase-field.js';
import { getCurrentLockStrength } from './presets.js';
import { maskField } from './reveal.js';
import { copyAndReport, reportResultAction } from './result-status.js';
import { regenerateNonce, regenerateSalt } from './salt-nonce.js';
import { copyVaultText, downloadRecoverySheet, downloadVault } from './saving.js';
import { reportTyped, reportUnkept, wireTypedMessage } from './keeping.js';
import { wireReplaceQuestion } from './replace-question.js';
import { state } from './state.js';
import { refreshPasswordStrength } from './strength-meter.js';

const STATUS_ID = 'vault-encrypt-status';
const ELAPSED_ID = 'vault-encrypt-elapsed';
// Everything besides the two fields that would change what the running seal makes.
const CHOICE_BUTTONS = '#vault-mode-self, #vault-mode-share, .app-presets button, #vault-pw-generate';

// The latest successful seal; the result buttons always act on this one. `kept` once it has
// been saved or copied.
let latest = null;
let replaceQuestion = null;

function bindResultActions(vault, envelopeId, sheetName) {
  latest = { vault, envelopeId, sheetName, kept: false };
}

/** Whether the result panel holds a vault that exists nowhere else yet. */
function latestUnkept() {
  return latest !== null && !latest.kept;
}

// Kept is a fact about one vault: a save or copy of an earlier one, however late it ends, says
// nothing about the latest. The shell hears of a copy from here; of a save it knows itself.
function markKept(id, copied) {
  if (!latest || latest.envelopeId !== id || latest.kept) return;
  latest.kept = true;
  replaceQuestion?.hide();
  if (copied) reportUnkept(false, id);
}

// Only a host that says where it saved gets a status; a cancelled dialog is not news. A host
// that does not say (a browser's download) has kept the file all the same.
function reportSave(saving, kind, id) {
  saving.then(
    (name) => {
      if (name) reportResultAction(STATUS_ID, `Saved ${kind} ${name}`, 'ok');
      if (name || pageHost().kind !== SHELL) markKept(id, false);
    },
    (err) => {
      console.error('DOVRO: saveText failed:', err);
      reportResultAction(STATUS_ID, `Could not save: ${messageOf(err)}`, 'err');
    },
  );
}

function wireResultActions() {
  wirePhraseBlock();
  byId('vault-download-btn')?.addEventListener('click', () => {
    if (latest) reportSave(downloadVault(latest.vault, latest.envelopeId), 'vault file', latest.envelopeId);
  });
  byId('vault-recovery-btn')?.addEventListener('click', () => {
    if (latest) {
      const { vault, sheetName, envelopeId } = latest;
      reportSave(downloadRecoverySheet(vault, sheetName, envelopeId), 'recovery sheet', envelopeId);
    }
  });
  byId('vault-print-btn')?.addEventListener('click', () => {
    if (latest) printRecoverySheet(latest);
  });
  byId('vault-copy-btn')?.addEventListener('click', () => {
    if (!latest) return;
    const { vault, envelopeId } = latest;
    const write = () => copyVaultText(vault).then(() => markKept(envelopeId, true));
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
  // The vault is reported before the emptied message box: in between, a quit still asks.
  reportUnkept(true, envelopeId);
  reportTyped();
  setStatus(STATUS_ID, 'Locked! Save the box file and remember your secret phrase.', 'ok');
}

export function wireEncryptForm() {
  const form = byId('vault-encrypt-form');
  if (!form) return;
  wireResultActions();
  wireTypedMessage();
  // Registered before the seal's own submit handler, so it can hold a submit back.
  replaceQuestion = wireReplaceQuestion(form, latestUnkept);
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
