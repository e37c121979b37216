'use strict';
// Host bridge script: installs the page-wide hooks before the other scripts run. Everything here
// stays inside the bundle's one function scope; the other scripts see only the changed page
// operations and the listeners. The order matters: the registry comes first so that no object URL
// made later escapes it, and the host is fixed before any hook can need it.
import { installObjectUrlRegistry } from './registry.js';
import { BROWSER, createBridge, detectHost } from './host.js';
import {
  installClickHook,
  installClipboardOverride,
  installContextMenuHook,
  installFilePickerHook,
  makeDownloadHandler,
} from './hooks.js';
import { installCopyFallback } from './copy-box.js';
import { installInlineWorker, isSingleFilePage } from './single-file.js';
import { wireTabs } from './tabs.js';
import { wireFocus } from './focus.js';
import { wireVaultKeeping } from './keeping.js';
import { closeExits } from '../common/closed-exits.js';

// The first of the page's scripts starts here (a start-up milestone the benchmark's trace reads).
performance.mark?.('scripts-start');

const blobs = installObjectUrlRegistry();

const HOST = detectHost();
// In a plain browser (the single file, the hosted page) the page shuts the ways out its policy
// cannot; in the app the shell itself opens no window and has no WebRTC.
if (HOST === BROWSER) closeExits();
let heldWriteText = null;
const bridge = createBridge(HOST, () => heldWriteText);

installClickHook(makeDownloadHandler({ host: HOST, bridge, blobs }));

const clipboard = navigator.clipboard;
if (HOST !== BROWSER && clipboard) heldWriteText = installClipboardOverride(clipboard, bridge);

// The page opened from disk as one file: its worker comes from its own text, and a refused copy
// leaves the text selected for the user to copy by hand.
if (HOST === BROWSER && isSingleFilePage()) {
  installInlineWorker((blob) => URL.createObjectURL(blob));
  installCopyFallback();
}

installContextMenuHook();
// Listening from the start: a seal can only come later, once the crypto library is ready.
wireVaultKeeping(bridge);

function init() {
  wireTabs();
  wireFocus();
  installFilePickerHook(HOST, bridge);
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', init);
else init();
