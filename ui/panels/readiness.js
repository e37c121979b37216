// Start-up of the vault logic: load the crypto library once the page has painted, prove the
// engine with the self-test once the Loading state is on screen, and only then enable and wire
// the two forms. A failure leaves both forms disabled.
import { CRYPTO_LIBRARY_ID } from '../host/single-file.js';
import { afterPaint } from '../common/after-paint.js';
import { messageOf } from '../common/message.js';
import { LOAD_BADGE_ID, setStatus } from '../common/status.js';
import { libraryReady, runSelfTest } from '../engine/index.js';
import { missingCapability, missingCapabilityMessage } from './capabilities.js';
import { byId } from './dom.js';
import { wireEncryptForm } from './lock-panel.js';
import { wireModeChooser } from './mode.js';
import { wireDecryptForm } from './open-panel.js';
import { wirePhraseField } from './phrase-field.js';
import { wirePresetButtons } from './presets.js';
import { wirePasswordRevealToggles } from './reveal.js';
import { regenerateNonce, regenerateSalt, wireRedrawButtons } from './salt-nonce.js';
import { state } from './state.js';
import { refreshPasswordStrength } from './strength-meter.js';

// Start-up milestones on the page's performance timeline (read only by the benchmark's trace).
const mark = (name) => performance.mark?.(name);

// How long a hidden page, which draws no frames at all, waits before the library is loaded anyway;
// a visible one waits for its first frame to reach the screen.
const SHOWN_WAIT_MS = 250;

// The self-test; true once it passed. A failure is shown on the badge and leaves both
// forms disabled.
function passSelfTest() {
  mark('self-test-start');
  try {
    runSelfTest();
  } catch (failure) {
    setStatus(LOAD_BADGE_ID, `Self-test failed: ${messageOf(failure)}. Encryption disabled.`, 'err');
    return false;
  }
  mark('self-test-done');
  return true;
}

function becomeReady() {
  // Everything from here to the end runs before the next event, so no click finds a half-wired
  // form; the Lock submit is put back under the strength gate before anyone can see it enabled.
  const openSubmit = byId('vault-decrypt-submit');
  const lockSubmit = byId('vault-encrypt-submit');
  if (openSubmit) openSubmit.disabled = false;
  if (lockSubmit) lockSubmit.disabled = false;
  state.formsEnabledAfterSelfTest = true;
  setStatus(LOAD_BADGE_ID, 'Ready', 'ok');
  mark('ready');
  regenerateNonce();
  regenerateSalt();
  wireModeChooser();
  wireRedrawButtons();
  wirePresetButtons();
  wirePhraseField();
  wireEncryptForm();
  wireDecryptForm();
  wirePasswordRevealToggles();
  refreshPasswordStrength();
}

// The crypto library's script. The app's page asks for it here, once it has drawn the Loading
// state (the document only preloads it); the page travelling as one file carries it inline,
// already run.
const LIBRARY_URL = './sodium.js';

function loadLibrary() {
  if (globalThis.sodium !== undefined || document.getElementById(CRYPTO_LIBRARY_ID)) {
    return Promise.resolve();
  }
  mark('library-requested');
  return new Promise((resolve) => {
    const script = document.createElement('script');
    script.src = LIBRARY_URL;
    // A library that does not load shows as an absent one.
    script.onload = script.onerror = () => resolve();
    document.body.append(script);
  });
}

export function init() {
  mark('scripts-run');
  const missing = missingCapability();
  if (missing) {
    setStatus(LOAD_BADGE_ID, missingCapabilityMessage(missing), 'err');
    return;
  }
  setStatus(LOAD_BADGE_ID, 'Loading crypto module...', 'info');
  // Parsing the library and compiling its wasm keep the web process busy for a while, so the
  // library is asked for once a frame showing the Loading state has been drawn (whatever the page
  // painted before said "Starting up..."); it then loads beside the next frame, and the
  // self-test, which holds the page's thread, waits for that one too.
  const loadingShown = afterPaint(2, SHOWN_WAIT_MS);
  const library = afterPaint(1, SHOWN_WAIT_MS).then(loadLibrary);
  Promise.all([library, loadingShown]).then(start);
}

function start() {
  const ready = libraryReady();
  if (!ready) {
    setStatus(LOAD_BADGE_ID, 'Crypto library failed to load. Refresh and try again.', 'err');
    return;
  }
  ready
    .then(() => {
      mark('wasm-ready');
      // The Loading state is on screen already: the self-test runs at once.
      return passSelfTest();
    })
    .then((passed) => {
      if (passed) becomeReady();
    })
    .catch((failure) => {
      setStatus(LOAD_BADGE_ID, `Crypto module init error: ${messageOf(failure)}`, 'err');
    });
}
