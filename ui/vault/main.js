// Vault logic script entry.
import { init } from './readiness.js';

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', init);
else init();
