// Vault logic script entry.
import { init, startSelfTest } from './readiness.js';

// The self-test's worker starts now, while the rest of the page is still being set up.
const selfTest = startSelfTest();
if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', () => init(selfTest));
else init(selfTest);
