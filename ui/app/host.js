// Which host the page runs in, and the three operations each host offers for saving, copying and
// picking. The hooks are the only callers; the vault logic never sees any of this.

export const SHELL = 'shell';
export const WEBKIT = 'webkit';
export const BROWSER = 'browser';

/** True when the shell's command bridge global offers its invoke function. */
export function hasShellBridge() {
  const shell = window.__DOVRO__;
  return Boolean(shell) && typeof shell.invoke === 'function';
}

/** True when a WebKit host has registered a script message handler of that name. */
export function hasWebkitBridge(name) {
  const webkit = window.webkit;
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
// chain on the promise, and a synchronous throw inside a click listener would go unlogged.
function invoke(name, args) {
  return new Promise((resolve) => {
    resolve(args === undefined ? window.__DOVRO__.invoke(name) : window.__DOVRO__.invoke(name, args));
  });
}

// A failed command rejects with { message, kind }: the kind the native side names for the
// failure (null when none), so the page never reads meaning out of the wording.
function invokeDetailed(name) {
  return new Promise((resolve) => {
    resolve(window.__DOVRO__.invokeDetailed(name));
  });
}

function post(handler, message) {
  return new Promise((resolve) => {
    window.webkit.messageHandlers[handler].postMessage(message);
    resolve();
  });
}

// The name the user saved under: the last part of the path the dialog chose (they may have
// renamed it there), or the suggested name when the path says nothing.
function savedName(savedPath, suggested) {
  const name = typeof savedPath === 'string' ? savedPath.split('/').pop() : '';
  return name || suggested;
}

/**
 * @param {string} host the host kind from detectHost
 * @param {() => (((text: string) => Promise<void>) | null)} heldWriteText the page clipboard's own
 *   writeText, bound to the clipboard, as it was before the clipboard override (null if none)
 */
export function createBridge(host, heldWriteText) {
  function pageClipboardWrite(text) {
    const write = heldWriteText();
    if (!navigator.clipboard || typeof write !== 'function') {
      return Promise.reject(new Error('Clipboard not available'));
    }
    return new Promise((resolve) => resolve(write(text)));
  }

  return {
    /** Resolves with the saved file's name when the host confirms a save, else with null. */
    saveText(options) {
      if (host === SHELL) {
        const payload = { filename: options.filename, text: options.text };
        return invoke('save_vault_file', { payload }).then((result) =>
          Boolean(result) && result.saved === true ? savedName(result.path, options.filename) : null,
        );
      }
      if (host === WEBKIT) {
        const mime = typeof options.mime === 'string' && options.mime !== '' ? options.mime : 'text/plain';
        // Handed over: this host never says whether, or where, it saved.
        return post('vaultDownload', { filename: options.filename, mime, text: options.text }).then(
          () => null,
        );
      }
      // A plain browser downloads by itself; the caller hands the link back to it.
      return Promise.resolve(null);
    },

    copyText(value) {
      const text = String(value);
      if (host === SHELL) return invoke('copy_to_clipboard', { text });
      // Checked on every copy: a host may offer saving without offering the clipboard.
      if (host === WEBKIT && hasWebkitBridge('vaultClipboard')) return post('vaultClipboard', { text });
      return pageClipboardWrite(text);
    },

    /**
     * Copies a secret: the shell marks it secret for clipboard managers, never hands it over for
     * after the app, and clears it again; resolves with `{ clearsInSeconds }` there. Other hosts
     * copy it as any text.
     */
    copySecretText(value) {
      const text = String(value);
      if (host === SHELL) {
        return invoke('copy_secret_to_clipboard', { text }).then((result) => ({
          clearsInSeconds: result?.clears_in_seconds ?? null,
        }));
      }
      return this.copyText(text);
    },

    /** Tells the shell whether quitting would lose the message typed into the Lock panel. */
    setTypedMessage(typed) {
      if (host !== SHELL) return Promise.resolve();
      return invoke('set_typed_message', { typed: Boolean(typed) });
    },

    /** Tells the shell whether quitting would lose a vault; other hosts have no quit to guard. */
    setUnkeptVault(unkept) {
      if (host !== SHELL) return Promise.resolve();
      return invoke('set_unkept_vault', { unkept: Boolean(unkept) });
    },

    pickFile() {
      if (host !== SHELL) return Promise.resolve(null);
      return invokeDetailed('pick_vault_file').then((result) =>
        result && result.loaded === true ? { text: result.text, filename: result.filename } : null,
      );
    },
  };
}
