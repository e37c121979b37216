// Start-up of the vault logic: prove the engine with the self-test in a worker started as the
// scripts run, load the page's own crypto library once the page is on screen, and only when both
// are done enable and wire the two forms. A failure leaves both forms disabled.
import { CRYPTO_LIBRARY_ID } from '../app/single-file.js';
import { afterPaint } from '../common/after-paint.js';
import { messageOf } from '../common/message.js';
import { LOAD_BADGE_ID, setStatus } from '../common/status.js';
import { libraryReady, runSelfTest } from '../engine/index.js';
import { lib } from '../engine/sodium.js';
import { selfTestInWorker } from '../worker/client.js';
// Start-up milestones go on the page's performance timeline (read by the benchmark's trace and
// the tests).
import { markAt as mark } from '../worker/marks.js';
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

// How long a hidden page, which draws no frames at all, waits before the library is loaded anyway;
// a visible one waits for its first frame to reach the screen.
const SHOWN_WAIT_MS = 250;

function selfTestFailed(message) {
  setStatus(LOAD_BADGE_ID, `Self-test failed: ${message}. Encryption disabled.`, 'err');
  return false;
}

// The self-test on the page's own library, where no worker could run it; true once it passed.
function passSelfTestHere() {
  mark('self-test-start', undefined, { in: 'page' });
  try {
    runSelfTest();
  } catch (failure) {
    return selfTestFailed(messageOf(failure));
  }
  mark('self-test-done', undefined, { in: 'page' });
  return true;
}

// The worker's verdict, its moments put on the page's timeline; true if it passed. The page's
// own copy of the library (the same script) still has to be there for what the page does with
// it (salts, nonces, the phrase generator).
function passedInWorker({ passed, message, times, createdAt }) {
  const markThere = (name, epochMs, detail) => {
    if (Number.isFinite(epochMs)) mark(name, epochMs, detail);
  };
  markThere('self-test-worker-started', createdAt);
  markThere('self-test-worker-script-started', times.started);
  markThere('self-test-worker-library-ready', times.libraryReady);
  markThere('self-test-start', times.jobStart, { in: 'worker' });
  if (!passed) return selfTestFailed(message);
  markThere('self-test-done', times.jobEnd, { in: 'worker' });
  try {
    lib();
  } catch (failure) {
    return selfTestFailed(messageOf(failure));
  }
  return true;
}

function passSelfTest(verdict) {
  return verdict ? passedInWorker(verdict) : passSelfTestHere();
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

// The crypto library's script. The app's page asks for it here, once its first frame is on screen
// (the document only preloads it); the page travelling as one file carries it inline, already run.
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

/**
 * Starts the self-test in a worker, as soon as the scripts run: the worker loads its own copy of
 * the library and derives on another thread while the page paints its first frame. Returns the
 * promise of its verdict (null: no worker could run it), or null when the page cannot work here.
 */
export function startSelfTest() {
  if (missingCapability()) return null;
  return selfTestInWorker();
}

export function init(selfTest = startSelfTest()) {
  mark('scripts-run');
  const missing = missingCapability();
  if (missing) {
    setStatus(LOAD_BADGE_ID, missingCapabilityMessage(missing), 'err');
    return;
  }
  setStatus(LOAD_BADGE_ID, 'Loading crypto module...', 'info');
  // Parsing the library and compiling its wasm keep the web process busy for a while, and the
  // window cannot show the page's first frame while the web process is busy: that frame, showing
  // the Loading state, goes to the screen first.
  afterPaint(2, SHOWN_WAIT_MS)
    .then(loadLibrary)
    .then(() => start(selfTest));
}

function start(selfTest) {
  const ready = libraryReady();
  if (!ready) {
    setStatus(LOAD_BADGE_ID, 'Crypto library failed to load. Refresh and try again.', 'err');
    return;
  }
  ready
    .then(() => {
      mark('wasm-ready');
      return selfTest;
    })
    // Once the page's library is there, the worker's verdict decides; without one, the self-test
    // runs here at once (the Loading state is on screen already).
    .then(passSelfTest)
    .then((passed) => {
      if (passed) becomeReady();
    })
    .catch((failure) => {
      setStatus(LOAD_BADGE_ID, `Crypto module init error: ${messageOf(failure)}`, 'err');
    });
}
