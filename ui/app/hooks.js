// Page-wide hooks that turn the vault logic's ordinary downloads, clipboard writes and file
// choosing into host operations. Inside the app's web view a download link would navigate the
// view to the raw blob and strand the user there, so every such click is caught first.
import { messageOf } from '../common/message.js';
import { announceSaveSettled } from '../common/saved.js';
import { OPEN_STATUS_ID, reportFileLoaded, setStatus } from '../common/status.js';
import { SAVE_FOR_EVENT, SECRET_COPY_EVENT } from '../common/vault-events.js';
import { LOAD_TEXT_EVENT, looksBinary, notTextMessage, pickFailureMessage } from '../files/vault-file.js';
import { BROWSER, SHELL } from './host.js';

const DEFAULT_FILE_NAME = 'vault.bin';
const PASSTHROUGH = 'data-vault-passthrough';

/**
 * Reads a Blob back as UTF-8 text. Decoded from its bytes with the byte-order mark kept: the
 * reader's own text decoding drops a leading one, and the host writes the text back as UTF-8, so
 * only this gives back exactly the bytes that went into the Blob.
 */
export function readBlobAsText(blob) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const bytes = reader.result;
      resolve(bytes == null ? '' : new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes));
    };
    reader.onerror = () => reject(reader.error || new Error('FileReader error'));
    reader.readAsArrayBuffer(blob);
  });
}

function downloadViaBrowser(url, filename) {
  const link = document.createElement('a');
  link.href = url;
  link.download = filename;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.setAttribute(PASSTHROUGH, '1');
  link.click();
  link.remove();
}

/**
 * @param {{ host: string, bridge: object, blobs: Map<string, Blob> }} ctx
 */
export function makeDownloadHandler({ host, bridge, blobs }) {
  // Which vault the next captured download is for: named by the result button just before it
  // starts the download, which the click hook then captures in the same turn.
  let saveFor = null;
  document.addEventListener(SAVE_FOR_EVENT, (event) => {
    saveFor = event.detail?.id ?? null;
  });
  return function handleDownloadClick(link) {
    const vault = saveFor;
    saveFor = null;
    const url = link.href;
    const filename = link.getAttribute('download') || DEFAULT_FILE_NAME;
    // Looked up during the click itself: the vault logic revokes the URL soon afterwards.
    const blob = blobs.get(url);
    if (!blob) {
      console.error('DOVRO: blob URL not in cache:', url);
      return;
    }
    readBlobAsText(blob).then(
      (text) => {
        if (host !== BROWSER) {
          const mime = blob.type || 'text/plain';
          bridge.saveText({ filename, mime, text }).then(
            // Only the shell says where it saved; a cancelled dialog is not news.
            (name) => {
              if (name) announceSaveSettled({ mime, name, vault });
            },
            (err) => {
              console.error('DOVRO: saveText failed:', err);
              announceSaveSettled({ mime, error: messageOf(err), vault });
            },
          );
          return;
        }
        console.warn('DOVRO: no native bridge; using default download');
        downloadViaBrowser(url, filename);
      },
      (err) => console.error('DOVRO: blob read failed:', err),
    );
  };
}

/** Capture phase, so the navigation is cancelled before the link's own default action. */
export function installClickHook(handleDownloadClick) {
  document.addEventListener(
    'click',
    (event) => {
      for (let node = event.target; node && node !== document; node = node.parentNode) {
        if (node.tagName === 'A' && node.hasAttribute('download') && !node.hasAttribute(PASSTHROUGH)) {
          event.preventDefault();
          event.stopPropagation();
          handleDownloadClick(node);
          return;
        }
      }
    },
    true,
  );
}

/**
 * Holds the clipboard's own writeText for the bridge's fallback, then routes page copies through
 * the bridge. Returns the held function (null when the clipboard had none).
 */
export function installClipboardOverride(clipboard, bridge) {
  const own = clipboard.writeText;
  const held = typeof own === 'function' ? own.bind(clipboard) : null;
  // Set by the Open panel just before it copies the opened message, taken by that very write.
  let secret = false;
  document.addEventListener(SECRET_COPY_EVENT, () => {
    secret = true;
  });
  Object.defineProperty(clipboard, 'writeText', {
    configurable: true,
    enumerable: true,
    writable: true,
    value: function writeText(text) {
      const asSecret = secret;
      secret = false;
      return asSecret ? bridge.copySecretText(text) : bridge.copyText(text);
    },
  });
  return held;
}

/** The web view's menu offers developer entries; the page has no use for any menu. */
export function installContextMenuHook() {
  document.addEventListener('contextmenu', (event) => event.preventDefault());
}

/** In the shell the native open dialog replaces the web view's own file chooser. */
export function installFilePickerHook(host, bridge) {
  if (host !== SHELL) return;
  const label = document.querySelector('label[for="vault-decrypt-file"]');
  const input = document.getElementById('vault-decrypt-input');
  if (!label || !input) return;
  label.addEventListener(
    'click',
    (event) => {
      event.preventDefault();
      event.stopPropagation();
      bridge.pickFile().then(
        (picked) => {
          if (!picked) return;
          // Binary content can be valid UTF-8; it still never belongs in the vault text box.
          if (looksBinary(picked.text)) {
            setStatus(OPEN_STATUS_ID, notTextMessage(picked.filename || 'The chosen file'), 'err');
            return;
          }
          const name = picked.filename || 'file';
          // The Open panel, once wired, takes the text itself (it keeps a very long one out of
          // the box); before that the box is filled here.
          const offered = new CustomEvent(LOAD_TEXT_EVENT, {
            cancelable: true,
            detail: { text: picked.text, name },
          });
          if (input.dispatchEvent(offered)) {
            input.value = picked.text;
            input.dispatchEvent(new Event('input', { bubbles: true }));
          }
          reportFileLoaded(name);
        },
        (err) => {
          console.error('DOVRO: pickFile failed:', err?.message ?? err);
          const message = pickFailureMessage(err);
          if (message) setStatus(OPEN_STATUS_ID, message, 'err');
        },
      );
    },
    true,
  );
}
