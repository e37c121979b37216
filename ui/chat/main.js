// Vault logic script: waits for the crypto library, proves the engine with the self-test, then
// reports readiness in the load badge.
import { runSelfTest } from '../engine/index.js';

function setBadge(text, kind) {
  const badge = document.getElementById('vault-load-status');
  if (!badge) return;
  badge.textContent = text;
  badge.className = kind === 'ok' ? 'app-load-badge ready' : kind === 'err' ? 'app-load-badge err' : 'app-load-badge';
}

function init() {
  const sodium = globalThis.sodium;
  if (!sodium) {
    setBadge('Crypto library failed to load. Refresh and try again.', 'err');
    return;
  }
  setBadge('Loading crypto module...', 'info');
  Promise.resolve(sodium.ready)
    .then(() => {
      try {
        runSelfTest();
      } catch (err) {
        setBadge(`Self-test failed: ${err.message}. Encryption disabled.`, 'err');
        return;
      }
      setBadge('Ready', 'ok');
    })
    .catch((err) => setBadge(`Crypto module init error: ${err && err.message ? err.message : err}`, 'err'));
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', init);
else init();
