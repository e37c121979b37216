// Vault logic script entry.
import { pageHost } from '../host/host.js';
import { init } from './readiness.js';

// The host is chosen once, as the page's scripts start: a global that appears later changes
// nothing.
pageHost();

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', init);
else init();
