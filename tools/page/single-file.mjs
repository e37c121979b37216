// The page as one self-contained file, dovro.html, for people without the app: the same document,
// styles and scripts as the app's page, every one of them inlined, so opening the file from disk
// makes no request at all. Its policy travels in the document: scripts and styles admitted only by
// hash, the crypto worker only from a blob: of text the document already carries.
import { createHash } from 'node:crypto';

export const SINGLE_FILE_NAME = 'dovro.html';
export const SUM_FILE_NAME = `${SINGLE_FILE_NAME}.sha256`;

// Element ids the host bridge looks for (ui/host/single-file.js).
const WORKER_SOURCE_ID = 'app-worker-source';
const CRYPTO_LIBRARY_ID = 'app-crypto-library';
// ui/files/pdf.js
const PDF_LIBRARY_ID = 'app-pdf-library';
const PDF_WORKER_ID = 'app-pdf-worker';

const hashSource = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

/** Inline text must not be able to end its own element early. */
function checkInlinable(name, text, tag) {
  if (new RegExp(`</${tag}`, 'i').test(text) || text.includes('<!--')) {
    throw new Error(`${name} cannot be inlined: it contains </${tag} or <!--`);
  }
  return text;
}

function replaceOnce(html, from, to) {
  const at = html.indexOf(from);
  if (at < 0 || html.indexOf(from, at + 1) >= 0) {
    throw new Error(`the page document must hold exactly one ${from}`);
  }
  return html.slice(0, at) + to + html.slice(at + from.length);
}

/**
 * @param {{ html: string, styles: string, scripts: { app: string, sodium: string, chat: string },
 *   worker: string, pdf: { library: string, worker: string }, styleNonceMarker: string }} page
 *   the built page: the document as the app serves it (meta policy and style nonce marker still in
 *   it), the stylesheet, the three scripts, the worker's code without the library, and the PDF
 *   library and its worker
 * @returns {string} the single-file document
 */
export function buildSingleFile({ html, styles, scripts, worker, pdf, styleNonceMarker }) {
  const app = checkInlinable('app.js', scripts.app, 'script');
  const sodium = checkInlinable('sodium.js', scripts.sodium, 'script');
  const chat = checkInlinable('chat.js', scripts.chat, 'script');
  const workerCode = checkInlinable('the worker', worker, 'script');
  const pdfLibrary = checkInlinable('pdf.js', pdf.library, 'script');
  const pdfWorker = checkInlinable('pdf-worker.js', pdf.worker, 'script');
  checkInlinable('styles.css', styles, 'style');

  let doc = replaceOnce(html, ` nonce="${styleNonceMarker}"`, '');
  const pageStyle = /<style>([\s\S]*?)<\/style>/.exec(doc);
  if (!pageStyle) throw new Error('the page document has no <style> element');
  doc = replaceOnce(doc, '<link rel="stylesheet" href="./styles.css">', `<style>${styles}</style>`);
  doc = replaceOnce(doc, '\n<link rel="preload" href="./sodium.js" as="script">', '');
  doc = replaceOnce(
    doc,
    '<script src="./app.js"></script>',
    `<script type="text/plain" id="${WORKER_SOURCE_ID}">${workerCode}</script>\n<script>${app}</script>`,
  );
  // The app's page has the vault logic script ask for the library once the page is on screen; the
  // single file carries it inline, run just before the vault logic.
  doc = replaceOnce(
    doc,
    '<script src="./chat.js"></script>',
    `<script id="${CRYPTO_LIBRARY_ID}">${sodium}</script>\n<script>${chat}</script>`,
  );
  // The PDF library and its worker, inert until a PDF arrives: the page then runs the library as an
  // inline script (admitted by its hash) and starts the worker from a blob: of its text.
  doc = replaceOnce(
    doc,
    '</body>',
    `<script type="text/plain" id="${PDF_LIBRARY_ID}">${pdfLibrary}</script>\n` +
      `<script type="text/plain" id="${PDF_WORKER_ID}">${pdfWorker}</script>\n</body>`,
  );

  const policy = [
    "default-src 'none'",
    `script-src ${[app, sodium, chat, pdfLibrary].map(hashSource).join(' ')} 'wasm-unsafe-eval'`,
    'worker-src blob:',
    `style-src ${[styles, pageStyle[1]].map(hashSource).join(' ')}`,
    "connect-src 'none'",
    "form-action 'none'",
    "base-uri 'none'",
  ].join('; ');
  const meta = /<meta http-equiv="Content-Security-Policy" content="[^"]*">/.exec(doc);
  if (!meta) throw new Error('the page document has no policy <meta> element');
  return replaceOnce(doc, meta[0], `<meta http-equiv="Content-Security-Policy" content="${policy}">`);
}

/** The line `sha256sum --check` reads. */
export function sumLine(content) {
  return `${createHash('sha256').update(content).digest('hex')}  ${SINGLE_FILE_NAME}\n`;
}
