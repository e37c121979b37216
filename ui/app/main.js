// Host bridge script entry. Only the page's own start-up lives here for now: the tab switcher and
// the focus poll, wired once the document is parsed.
import { wireTabs } from './tabs.js';
import { wireFocus } from './focus.js';

(function hostBridge() {
  'use strict';

  function init() {
    wireTabs();
    wireFocus();
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', init);
  else init();
})();
