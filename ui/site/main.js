// The hosted page's own script (site.js), run after the host bridge and before the vault logic:
// the offline copy and its updates, and the copy fallback of a plain browser, whose clipboard a
// phone may refuse.
import { installCopyFallback } from '../host/copy-box.js';
import { startUpdates } from './updates.js';

installCopyFallback();
// The offline copy is fetched once the page itself has loaded, so it never delays start-up.
if (document.readyState === 'complete') startUpdates();
else window.addEventListener('load', startUpdates, { once: true });
