// The page travelling as one file (dovro.html), opened straight from disk in an ordinary browser.
// Such a page has an opaque origin: the browser refuses to start a worker from a file next to it,
// and may refuse it the clipboard. What differs for it lives here, and only the host bridge's
// plain-browser branch installs it; the vault logic keeps using the ordinary page operations.

/** The worker's own code, as an inert data block the single-file build puts before the scripts. */
export const WORKER_SOURCE_ID = 'app-worker-source';
/** The crypto library's script element: the worker runs the same text the page runs. */
export const CRYPTO_LIBRARY_ID = 'app-crypto-library';

export function isSingleFilePage() {
  return document.getElementById(WORKER_SOURCE_ID) !== null;
}

/**
 * Starts every page worker from one blob: URL made of the crypto library's text and the worker's
 * code, both already inside the document, so no worker script is ever requested from anywhere.
 * The URL is made at the first start and kept for the life of the page.
 */
export function installInlineWorker(makeObjectUrl) {
  const OwnWorker = window.Worker;
  if (typeof OwnWorker !== 'function') return;
  let url = null;
  const source = () => {
    if (url === null) {
      const library = document.getElementById(CRYPTO_LIBRARY_ID)?.textContent ?? '';
      const worker = document.getElementById(WORKER_SOURCE_ID)?.textContent ?? '';
      // The semicolon and line break keep the two scripts apart however the first one ends.
      url = makeObjectUrl(new Blob([library, ';\n', worker], { type: 'text/javascript' }));
    }
    return url;
  };
  window.Worker = class Worker extends OwnWorker {
    // The page asks for its crypto worker by name, and whatever name it asks for, this is its code.
    // A blob: the page made itself of text the document carries (the PDF reader's worker) is
    // started as it is.
    constructor(scriptUrl, options) {
      super(String(scriptUrl).startsWith('blob:') ? scriptUrl : source(), options);
    }
  };
}
