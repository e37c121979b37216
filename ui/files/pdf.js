// A PDF of the printed recovery sheet (a browser's or a print dialog's "Print to File", or a
// scanner's PDF holding the scan as a picture), read inside the page by the pdf.js library: its
// first pages are drawn and their QR code read as a picture's is; where there is none, the PDF's
// own text (the printed block, as browsers and print dialogs write it) is what the box takes, for
// the lenient paper reader. The library and its worker are asked for only when a PDF arrives, from
// the page's own files (the single file carries them inert); nothing is fetched from anywhere else.
import { parseVaultInput, readPaper } from '../engine/index.js';
import { MAX_PICTURE_BYTES, findCode, tooLargeToRead } from './picture.js';

/** The single file's inert copies of the library and of its worker (tools/page/single-file.mjs). */
export const PDF_LIBRARY_ID = 'app-pdf-library';
export const PDF_WORKER_ID = 'app-pdf-worker';
const LIBRARY_URL = './pdf.js';
const WORKER_URL = './pdf-worker.js';

/** Pages drawn to look for a code: the sheet prints its code on the first page. */
export const PAGES_DRAWN = 3;
/** Pages whose text is read: a large vault's block runs over many pages. */
export const PAGES_READ = 250;
// Pixels on the longer side of a drawn page: about 250 dots per inch on A4, more than a scan's
// code needs; the code is looked for at smaller scales first (findCode).
const DRAWN_SIDE = 3000;

const PDF_START = '%PDF-';

export function isPdf(file) {
  return file?.type === 'application/pdf' || /\.pdf$/i.test(file?.name ?? '');
}

export function notAPdf(name) {
  return `${name} could not be read as a PDF. Choose a PDF, PNG or JPEG of the printed sheet, or the .vault.json file.`;
}

export const PDF_READER_MISSING = 'The PDF reader could not be loaded; type or paste the block instead';

/** Neither a code on the pages drawn nor a vault in the text of the pages read. */
export function nothingInPdf(name, pages) {
  const looked = pages > PAGES_DRAWN ? `the first ${PAGES_DRAWN} pages of ${name} (it has ${pages})` : name;
  return `No QR code found in ${looked}, and no recovery sheet in its text; type or paste the block instead`;
}

let library = null;

// The library's script: the app's and the site's page ask for their own file; the single file
// runs its inert copy as an inline script, which the document's policy admits by its hash.
function loadLibrary() {
  library ??= new Promise((resolve, reject) => {
    const loaded = () =>
      globalThis.dovroPdfLibrary
        ? resolve(globalThis.dovroPdfLibrary)
        : reject(new Error(PDF_READER_MISSING));
    if (globalThis.dovroPdfLibrary) return loaded();
    const script = document.createElement('script');
    const inline = document.getElementById(PDF_LIBRARY_ID);
    if (inline) {
      script.textContent = inline.textContent;
      document.head.append(script);
      script.remove();
      return loaded();
    }
    script.src = LIBRARY_URL;
    script.onload = loaded;
    script.onerror = () => reject(new Error(PDF_READER_MISSING));
    document.head.append(script);
  });
  // A library that did not load is asked for again with the next PDF.
  library.catch(() => {
    library = null;
  });
  return library;
}

let inlineWorkerUrl = null;

// A worker of its own for each PDF, ended once it is read: its memory goes with it.
function startWorker() {
  const inline = document.getElementById(PDF_WORKER_ID);
  if (!inline) return new Worker(WORKER_URL);
  inlineWorkerUrl ??= URL.createObjectURL(new Blob([inline.textContent], { type: 'text/javascript' }));
  return new Worker(inlineWorkerUrl);
}

// Everything that could reach outside the PDF's own bytes is left off: no font, character map,
// colour profile or wasm file is fetched, no system font looked up, no script run.
const DOCUMENT_OPTIONS = {
  isEvalSupported: false,
  disableFontFace: true,
  useSystemFonts: false,
  useWorkerFetch: false,
  useWasm: false,
  enableXfa: false,
  disableWorkerRendering: true,
  disableAutoFetch: true,
  disableStream: true,
  verbosity: 0,
};

async function codeOnPage(page) {
  const whole = page.getViewport({ scale: 1 });
  const viewport = page.getViewport({ scale: DRAWN_SIDE / Math.max(whole.width, whole.height) });
  const canvas = document.createElement('canvas');
  canvas.width = Math.ceil(viewport.width);
  canvas.height = Math.ceil(viewport.height);
  try {
    await page.render({ canvas, viewport, background: '#ffffff' }).promise;
    return findCode(canvas);
  } finally {
    canvas.width = 0;
    canvas.height = 0;
  }
}

/**
 * A page's text in reading order: items on one baseline make a line, left to right, with a space
 * where the gap between two items shows one.
 */
export function textOfItems(items) {
  const lines = [];
  for (const item of items) {
    if (typeof item.str !== 'string' || item.str === '') continue;
    const [, , c, d, x, y] = item.transform;
    const size = Math.hypot(c, d) || 1;
    let line = lines.find((l) => Math.abs(l.y - y) < size / 2);
    if (!line) {
      line = { y, parts: [] };
      lines.push(line);
    }
    line.parts.push({ x, end: x + (item.width ?? 0), str: item.str, size });
  }
  lines.sort((a, b) => b.y - a.y);
  return lines
    .map(({ parts }) => {
      parts.sort((a, b) => a.x - b.x);
      let text = '';
      let end = null;
      for (const part of parts) {
        if (end !== null && part.x - end > part.size * 0.2 && !/\s$/.test(text)) text += ' ';
        text += part.str;
        end = part.end;
      }
      return text;
    })
    .join('\n');
}

async function pdfText(doc, pages) {
  const texts = [];
  for (let n = 1; n <= pages; n++) {
    const page = await doc.getPage(n);
    texts.push(textOfItems((await page.getTextContent()).items));
  }
  return texts.join('\n');
}

/** Whether `text` holds a vault in any form, or a printed block that can be named wrong. */
function holdsVault(text) {
  try {
    parseVaultInput(text);
    return true;
  } catch {
    try {
      return readPaper(text) !== undefined;
    } catch {
      return true;
    }
  }
}

/**
 * The text a PDF of the printed sheet gives: its QR code's, or else its own text holding the block.
 * @returns {Promise<{ text: string, from: 'code' | 'text' } | { error: string }>}
 */
export async function readPdf(file) {
  if (file.size > MAX_PICTURE_BYTES) return { error: tooLargeToRead(file, 'a PDF of a printed sheet') };
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch {
    return { error: notAPdf(file.name) };
  }
  // A PDF starts with its marker, give or take a little junk some writers put before it.
  if (!new TextDecoder('latin1').decode(bytes.subarray(0, 1024)).includes(PDF_START)) {
    return { error: notAPdf(file.name) };
  }
  let pdf;
  try {
    pdf = await loadLibrary();
  } catch {
    return { error: PDF_READER_MISSING };
  }
  const port = startWorker();
  const worker = new pdf.PDFWorker({ port });
  const task = pdf.getDocument({ ...DOCUMENT_OPTIONS, data: bytes, worker });
  try {
    const doc = await task.promise;
    const pages = doc.numPages;
    for (let n = 1; n <= Math.min(pages, PAGES_DRAWN); n++) {
      const code = await codeOnPage(await doc.getPage(n));
      if (code) return { text: code, from: 'code' };
    }
    const text = await pdfText(doc, Math.min(pages, PAGES_READ));
    return holdsVault(text) ? { text, from: 'text' } : { error: nothingInPdf(file.name, pages) };
  } catch {
    return { error: notAPdf(file.name) };
  } finally {
    await task.destroy().catch(() => {});
    worker.destroy();
    port.terminate();
  }
}
