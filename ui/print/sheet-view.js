// The printed recovery sheet: the page's own print view of a sealed vault. On screen it shows as
// a full-window preview with Print and Close; printed (the page's print styles) it is the only
// thing on the paper. The sheet's words, the QR code of the single-line text where it fits one
// symbol, and the record as numbered lines with check codes that the Open panel reads back.
import { buildRecoverySheet, paperLines, vaultToText } from '../engine/index.js';
import { qrSvg, qrSymbol } from './qr.js';
import { pageHost } from '../host/host.js';

const VIEW_ID = 'print-sheet';
// Lines of the block on the first page (below the words) and on each later page; chosen so that
// a page holds them on A4 and on US Letter alike.
const FIRST_PAGE_LINES = 28;
const PAGE_LINES = 50;
// Symbols wider than this (in modules) get a row of their own.
const LARGE_QR_MODULES = 121;

// The .txt sheet's words where they still hold for paper; the lines that speak of the file or of
// dropping this sheet are said for a printed page instead.
const PAPER_WORDING = new Map([
  ['     The file is in your downloads folder.', '     If the file is lost, this sheet holds the whole box.'],
  [
    '  2. Drop EITHER the .vault.json file OR this recovery sheet onto',
    '  2. Drop the .vault.json file, or a scan or photo of this sheet,',
  ],
  [
    '     the page. (This sheet contains the full box at the bottom.)',
    '     onto the page, or type the numbered block into the Open box.',
  ],
]);

function el(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

// The sheet's words down to the lock recipe, then its "how to open" and "how to verify" parts;
// the values in base64url are left to the block, which carries them with checks.
function sheetWords(record, sheetName, envelopeId) {
  const lines = buildRecoverySheet(record, sheetName, envelopeId).split('\n');
  const scramble = lines.findIndex((l) => l.startsWith('  Your scramble code'));
  // What the .txt sheet says of the values "below" holds for its own layout; the envelope ID is
  // printed beside the words, larger.
  const below = lines.findIndex((l) => l === 'EVERYTHING BELOW IS ALREADY INSIDE THE BOX.');
  const style = lines.findIndex((l) => l.startsWith('  Box style:'));
  const open = lines.findIndex((l) => l === 'HOW TO OPEN THIS BOX AGAIN:') - 1;
  const machine = lines.findIndex((l) => l.startsWith('THE LOCKED BOX (machine-readable')) - 1;
  const verify = lines.findIndex((l) => l === 'HOW TO VERIFY THIS PAGE IS HONEST:') - 1;
  const picked = [
    ...lines.slice(0, below),
    ...lines.slice(style, scramble),
    ...lines.slice(open, machine),
    ...lines.slice(verify),
  ];
  return picked
    .map((l) => PAPER_WORDING.get(l) ?? l)
    .filter((l) => !/^(=+|-+)$/.test(l))
    .filter((l, i, all) => !(l === '' && (i === 0 || all[i - 1] === '')))
    .join('\n')
    .trimEnd();
}

// Each line as one run of text, single spaces between number, text and check: a wider gap is
// taken for a column by a PDF's text reader, which would then give the numbers apart from the lines.
function blockLines(lines) {
  const width = String(lines.length).length;
  return lines.map((l) => {
    const row = el('span', 'print-line');
    row.append(
      el('span', 'print-line-number', String(l.number).padStart(width)),
      ` ${l.text.trim()} `,
      el('span', 'print-line-check', l.check),
      '\n',
    );
    return row;
  });
}

function envelopeBlock(envelopeId) {
  const box = el('div', 'print-envelope');
  const groups = envelopeId.match(/.{1,4}/g) ?? [];
  box.append(
    el('div', 'print-envelope-label', 'Envelope ID:'),
    el('pre', 'print-envelope-id', [0, 4, 8, 12].map((g) => groups.slice(g, g + 4).join(' ')).join('\n')),
  );
  return box;
}

/** The pages of the sheet for a vault, as elements; exported for the view's tests. */
export function buildSheetPages({ vault, envelopeId, sheetName }) {
  const lines = paperLines(vault);
  const symbol = qrSymbol(vaultToText(vault));
  // A large symbol is printed large, on the first page under the words; the block then starts on
  // the next page. Modules of at least half a millimetre keep a 300 dpi scan readable.
  const large = symbol !== null && symbol.modules.size > LARGE_QR_MODULES;
  const first = large ? 0 : FIRST_PAGE_LINES;
  const chunks = [lines.slice(0, first)];
  for (let i = first; i < lines.length; i += PAGE_LINES) chunks.push(lines.slice(i, i + PAGE_LINES));
  const rendered = blockLines(lines);
  const pages = [];
  let at = 0;
  chunks.forEach((chunk, index) => {
    const page = el('section', 'print-page');
    if (index === 0) {
      const top = el('div', 'print-top');
      top.append(el('pre', 'print-words', sheetWords(vault, sheetName, envelopeId)));
      const side = el('div', large ? 'print-side print-side-large' : 'print-side');
      if (symbol) {
        side.append(
          qrSvg(symbol, 'QR code of the vault text'),
          el('p', 'print-qr-note', 'Scan this code, or a photo of this page, in the Open panel.'),
        );
      } else {
        side.append(
          el(
            'p',
            'print-qr-note',
            'This vault is too large for a QR code: open its .vault.json file, or type the numbered block.',
          ),
        );
      }
      side.append(envelopeBlock(envelopeId));
      if (large) page.append(top, side);
      else {
        top.append(side);
        page.append(top);
      }
      page.append(
        el(
          'p',
          'print-block-note',
          'THE LOCKED BOX, line by line. Each line ends in a check code: the Open panel names any line ' +
            'copied wrong. Spaces between the groups and the line numbers may be typed or left out.',
        ),
      );
    }
    if (chunk.length === 0) {
      pages.push(page);
      return;
    }
    const block = el('pre', 'print-block');
    if (at === 0) block.append(el('span', 'print-marker', 'BEGIN VASKEL VAULT\n'));
    block.append(...rendered.slice(at, at + chunk.length));
    at += chunk.length;
    if (index === chunks.length - 1) block.append(el('span', 'print-marker', 'END VASKEL VAULT'));
    page.append(block);
    if (index === chunks.length - 1 && chunks.length > 1) page.append(envelopeBlock(envelopeId));
    if (chunks.length > 1) {
      page.append(el('p', 'print-page-number', `Page ${index + 1} of ${chunks.length}`));
    }
    pages.push(page);
  });
  return { pages, hasQr: symbol !== null, pageCount: chunks.length };
}

let returnFocus = null;

// The host prints the view: the shell through its own print dialog, a browser through its own. A
// refusal (another dialog still open) leaves the view with its Print button for another try.
function printSheet() {
  pageHost()
    .print()
    .catch((error) => console.warn('DOVRO: printing failed:', error?.message ?? error));
}

function closeView() {
  const view = document.getElementById(VIEW_ID);
  if (view) view.remove();
  document.body.classList.remove('print-sheet-open');
  returnFocus?.focus?.();
  returnFocus = null;
}

/** Shows the print view of the vault and asks the host to print it. */
export function printRecoverySheet(latest) {
  closeView();
  returnFocus = document.activeElement;
  const { pages, hasQr, pageCount } = buildSheetPages(latest);
  const view = el('div', 'print-sheet');
  view.id = VIEW_ID;
  view.setAttribute('role', 'dialog');
  view.setAttribute('aria-modal', 'true');
  view.setAttribute('aria-label', 'Recovery sheet to print');
  const bar = el('div', 'print-controls');
  const printButton = el('button', 'app-btn-small', 'Print…');
  printButton.type = 'button';
  const closeButton = el('button', 'app-btn-small', 'Close');
  closeButton.type = 'button';
  const about = el(
    'p',
    'print-about',
    `${pageCount === 1 ? 'One page' : `${pageCount} pages`}${hasQr ? ', with a QR code' : ', no QR code (the vault is too large for one)'}.`,
  );
  bar.append(printButton, closeButton, about);
  view.append(bar, ...pages);
  document.body.append(view);
  document.body.classList.add('print-sheet-open');
  printButton.addEventListener('click', printSheet);
  closeButton.addEventListener('click', closeView);
  view.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') closeView();
  });
  printButton.focus();
  printSheet();
}
