'use strict';
// Host bridge script: what the page does before and apart from its vault logic, in every host:
// the tabs and the first focus (which work even when the crypto library never becomes ready), no
// context menu, and what the single file needs in a browser. Everything here stays inside the
// bundle's one function scope. The panels ask the host for saving, copying and picking
// themselves (host.js).
import { BROWSER, detectHost } from './host.js';
import { installContextMenuHook } from './context-menu.js';
import { installCopyFallback } from './copy-box.js';
import { installInlineWorker, isSingleFilePage } from './single-file.js';
import { wireTabs } from './tabs.js';
import { wireFocus } from './focus.js';
import { closeExits } from '../common/closed-exits.js';

// The first of the page's scripts starts here (a start-up milestone the benchmark's trace reads).
performance.mark?.('scripts-start');

// In a plain browser (the single file, the hosted page) the page shuts the ways out its policy
// cannot; in the app the shell itself opens no window and has no WebRTC.
if (detectHost() === BROWSER) closeExits();

// The page opened from disk as one file: its worker comes from its own text, and a refused copy
// leaves the text selected for the user to copy by hand.
if (detectHost() === BROWSER && isSingleFilePage()) {
  installInlineWorker((blob) => URL.createObjectURL(blob));
  installCopyFallback();
}

installContextMenuHook();

function init() {
  wireTabs();
  wireFocus();
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', init);
else init();
