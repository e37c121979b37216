// The host the page runs in, and what the panels ask of it by name. The same page runs in three:
// the app's own shell (its command bridge global), a WebKit host that offers script message
// handlers, and a plain browser (the single file, the site, development). Which one is decided
// once, when the page's scripts start, and every difference between them lives here:
//
// - saveFile({ filename, mime, text }) → the saved file's name, or null when nothing was saved
//   (a cancelled dialog) or the host does not say (a WebKit host, a browser's download);
// - copyText(value) → settles as the host's clipboard write does;
// - copySecret(value) → the same for a secret (the opened message): the shell marks it secret for
//   clipboard managers and clears it again, resolving with { clearsInSeconds }; elsewhere it is
//   an ordinary copy, resolving with null;
// - pickFile() → { text, filename }, { data, filename } (the bytes in Base64, when they are no
//   vault text: a picture or a PDF, say) or null; only the shell picks through a dialog of its own
//   (`picksFiles`), elsewhere the page's file input opens the host's chooser;
// - setUnkept(unkept, vault) → tells a host that guards quitting whether the latest vault (its
//   envelope ID) is unkept; saveFile({ ..., vault }) names the vault a saved file keeps;
// - setTypedMessage(typed) → the same for a message typed but never locked;
// - print() → prints the page (its print view): the shell through its own print dialog, which
//   resolves once the dialog was cancelled or the printing has ended; elsewhere the host's
//   window.print();
// - deliverFile(receive) → hands `receive` each file the user gives the app outside the page (a
//   drop on the window, `dovro FILE`): { name, state: 'loading' }, then { name, text },
//   { name, data } (the bytes in Base64, when they are no vault text: a picture, say) or
//   { name, failure } with the failure's kind. Only the shell delivers files this way.

export const SHELL = 'shell';
export const WEBKIT = 'webkit';
export const BROWSER = 'browser';

/** True when the shell's command bridge global offers its invoke function. */
export function hasShellBridge() {
  const shell = globalThis.__DOVRO__;
  return Boolean(shell) && typeof shell.invoke === 'function';
}

/** True when a WebKit host has registered a script message handler of that name. */
export function hasWebkitBridge(name) {
  const webkit = globalThis.webkit;
  if (!webkit) return false;
  const handlers = webkit.messageHandlers;
  if (!handlers) return false;
  return Boolean(handlers[name]);
}

export function detectHost() {
  if (hasShellBridge()) return SHELL;
  if (hasWebkitBridge('vaultDownload')) return WEBKIT;
  return BROWSER;
}

// A host that throws instead of rejecting must still end in a rejection: the callers only ever
// chain on the promise.
function invoke(name, args) {
  return new Promise((resolve) => {
    resolve(args === undefined ? globalThis.__DOVRO__.invoke(name) : globalThis.__DOVRO__.invoke(name, args));
  });
}

// A failed command rejects with { message, kind }: the kind the native side names for the
// failure (null when none), so the page never reads meaning out of the wording.
function invokeDetailed(name) {
  return new Promise((resolve) => {
    resolve(globalThis.__DOVRO__.invokeDetailed(name));
  });
}

function post(handler, message) {
  return new Promise((resolve) => {
    globalThis.webkit.messageHandlers[handler].postMessage(message);
    resolve();
  });
}

// The name the user saved under: the last part of the path the dialog chose (they may have
// renamed it there), or the suggested name when the path says nothing.
function savedName(savedPath, suggested) {
  const name = typeof savedPath === 'string' ? savedPath.split('/').pop() : '';
  return name || suggested;
}

const REVOKE_AFTER_MS = 1000;

// A browser saves a page's text as a download: an object URL for it, a link clicked and removed
// at once, the URL revoked once the browser has taken it.
function download(text, mime, filename) {
  const url = URL.createObjectURL(new Blob([text], { type: mime }));
  const link = document.createElement('a');
  link.href = url;
  link.download = filename;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), REVOKE_AFTER_MS);
}

// The page's own clipboard write, looked up at each copy (the single file puts a fallback in its
// place, see copy-box.js). A page without one says so as a browser's page does; a WebKit host
// that has a clipboard object without its write says it has none.
function pageClipboardWrite(kind, text) {
  const clipboard = globalThis.navigator?.clipboard;
  if (!clipboard) return Promise.reject(new Error('Clipboard API not available'));
  if (typeof clipboard.writeText !== 'function') {
    return Promise.reject(
      new Error(kind === WEBKIT ? 'Clipboard not available' : 'Clipboard API not available'),
    );
  }
  return new Promise((resolve) => resolve(clipboard.writeText(text)));
}

/** The host object for `kind` (from detectHost). */
export function createHost(kind) {
  return {
    kind,
    picksFiles: kind === SHELL,

    saveFile({ filename, mime, text, vault }) {
      if (kind === SHELL) {
        // The shell picks the file type from the name; it marks the vault kept once written,
        // if it is still the latest.
        const payload = typeof vault === 'string' ? { filename, text, vault } : { filename, text };
        return invoke('save_vault_file', { payload }).then((result) =>
          Boolean(result) && result.saved === true ? savedName(result.path, filename) : null,
        );
      }
      const type = typeof mime === 'string' && mime !== '' ? mime : 'text/plain';
      if (kind === WEBKIT) {
        // Handed over: this host never says whether, or where, it saved.
        return post('vaultDownload', { filename, mime: type, text }).then(() => null);
      }
      return new Promise((resolve) => {
        console.warn('DOVRO: no native bridge; using default download');
        download(text, type, filename);
        resolve(null);
      });
    },

    copyText(value) {
      const text = String(value);
      if (kind === SHELL) return invoke('copy_to_clipboard', { text });
      // Checked on every copy: a host may offer saving without offering the clipboard.
      if (kind === WEBKIT && hasWebkitBridge('vaultClipboard')) return post('vaultClipboard', { text });
      return pageClipboardWrite(kind, text);
    },

    copySecret(value) {
      const text = String(value);
      if (kind === SHELL) {
        return invoke('copy_secret_to_clipboard', { text }).then((result) => ({
          clearsInSeconds: result?.clears_in_seconds ?? null,
        }));
      }
      return Promise.resolve(this.copyText(text)).then(() => null);
    },

    pickFile() {
      if (kind !== SHELL) return Promise.resolve(null);
      return invokeDetailed('pick_vault_file').then((result) => {
        if (!result || result.loaded !== true) return null;
        if (typeof result.data === 'string') return { data: result.data, filename: result.filename };
        return { text: result.text, filename: result.filename };
      });
    },

    setUnkept(unkept, vault) {
      if (kind !== SHELL) return Promise.resolve();
      const args = { unkept: Boolean(unkept) };
      if (typeof vault === 'string') args.vault = vault;
      return invoke('set_unkept_vault', args);
    },

    setTypedMessage(typed) {
      if (kind !== SHELL) return Promise.resolve();
      return invoke('set_typed_message', { typed: Boolean(typed) });
    },

    print() {
      if (kind === SHELL) return invoke('print_page');
      return new Promise((resolve) => {
        globalThis.print();
        resolve();
      });
    },

    deliverFile(receive) {
      if (kind !== SHELL || typeof globalThis.__DOVRO__.onFile !== 'function') return;
      globalThis.__DOVRO__.onFile(receive);
    },
  };
}

let chosen = null;

/** The page's host, chosen at the first ask and the same for the life of the page. */
export function pageHost() {
  chosen ??= createHost(detectHost());
  return chosen;
}
