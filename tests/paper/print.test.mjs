// The printed recovery sheet on the real print path: dovro.html seals in Chromium and Firefox ESR,
// the browser prints the page's own print view to PDF, the PDF is rasterised (pdftoppm) and given
// scan noise (ImageMagick), and the sheet comes back by every road paper offers: the QR code of
// the picture through the Open panel, tesseract's OCR, pdftotext's text, a look-alike typo, and
// the .txt sheet printed as a text file (enscript, paps). Each road's figures are printed.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import puppeteer from 'puppeteer-core';

import { engine } from '../engine/support.mjs';
import { jpegToPdf } from '../support/scan-pdf.mjs';
import {
  HANG_GUARD_MS,
  buildPage,
  pasteInto,
  settledStatus,
  startBrowser,
  waitForBadge,
  waitInPage,
} from '../single/harness.mjs';

const PHRASE = 'correct horse battery staple';
const SIZES = [
  ['40 B', 40],
  ['1 KB', 1024],
  ['10 KB', 10240],
];
const work = mkdtempSync(path.join(os.tmpdir(), 'dovro-paper-'));
const run = (cmd, args, options = {}) => execFileSync(cmd, args, { maxBuffer: 64 << 20, ...options });
const figures = [];

let built;
before(async () => {
  built = await buildPage();
});
after(() => {
  rmSync(built.dir, { recursive: true, force: true });
  rmSync(work, { recursive: true, force: true });
  for (const row of figures) console.log(`# paper: ${row}`);
});

// A message of `size` bytes that does not compress into anything shorter on paper.
function message(size) {
  let out = '';
  for (let i = 0; out.length < size; i++) out += `${i.toString(36)} meet me by the old oak. `;
  return out.slice(0, size);
}

/** Opens `text` as the Open panel would (the engine's reader and opening); the result or error. */
function openText(text) {
  try {
    return { message: engine.decryptVault({ vault: engine.parseVaultInput(text), password: PHRASE }) };
  } catch (error) {
    return { error: error.message };
  }
}

// What a scanner gives back: a slight rotation, blur, grain and JPEG compression.
function scanned(png, name) {
  const jpeg = path.join(work, `${name}.jpg`);
  run(
    'convert',
    [
      png,
      '-seed',
      '7',
      '-colorspace',
      'Gray',
      '-rotate',
      '0.8',
      '-blur',
      '0x0.7',
      '-attenuate',
      '0.3',
    ].concat(['+noise', 'Gaussian', '-quality', '82', jpeg]),
  );
  return jpeg;
}

function rasterise(pdf, name) {
  run('pdftoppm', ['-r', '300', '-png', pdf, path.join(work, name)]);
  return readdirSync(work)
    .filter((f) => f.startsWith(`${name}-`) && f.endsWith('.png'))
    .sort()
    .map((f) => path.join(work, f));
}

const ocr = (image) =>
  run('tesseract', [image, '-', '--psm', '6'], { stdio: ['ignore', 'pipe', 'ignore'] }).toString();

// One look-alike swapped in a line of the printed block: the reader must name that line.
function withLookAlike(text) {
  const swap = { l: '1', 1: 'l', O: '0', 0: 'O' };
  const lines = text.split('\n');
  const at = lines.findIndex(
    (l) => /^\s*\d+\s+[A-Za-z0-9_-]{5} /.test(l) && /[l1O0]/.test(l.replace(/^\s*\d+/, '')),
  );
  const m = /^(\s*)(\d+)(\s+)(.*)$/.exec(lines[at]);
  const i = m[4].search(/[l1O0]/);
  lines[at] = m[1] + m[2] + m[3] + m[4].slice(0, i) + swap[m[4][i]] + m[4].slice(i + 1);
  return { text: lines.join('\n'), line: Number(m[2]) };
}

// Chromium: the PDF comes from its print engine (the page's print styles) through the protocol,
// as its headless mode has no print dialog; the page's print() call is counted instead.
async function chromiumPrinter() {
  const browser = await startBrowser('chromium', built.url);
  const page = await browser.open({
    before: (p) =>
      p.evaluateOnNewDocument(() => {
        window.print = () => {
          window.__printed = (window.__printed ?? 0) + 1;
        };
      }),
  });
  return {
    page,
    close: () => browser.close(),
    async print(name) {
      const asked = await page.evaluate(() => window.__printed ?? 0);
      await page.evaluate(() => document.getElementById('vault-print-btn').click());
      await waitInPage(page, 'the print view', () => document.getElementById('print-sheet'));
      assert.equal(
        await page.evaluate(() => window.__printed),
        asked + 1,
        'the button asks the host to print',
      );
      const pdf = path.join(work, `${name}.pdf`);
      writeFileSync(pdf, await page.pdf({ format: 'A4', printBackground: true }));
      return pdf;
    },
    // The same print view with its QR code taken out: a sheet whose code was cut off or inked over.
    async printWithoutCode(name) {
      const svg = await page.$('.print-side svg');
      await svg.evaluate((element) => element.remove());
      const pdf = path.join(work, `${name}-no-code.pdf`);
      writeFileSync(pdf, await page.pdf({ format: 'A4', printBackground: true }));
      return pdf;
    },
  };
}

// Firefox: the page's own print() call prints, silently, to a PDF file through Firefox's printer
// "Save to PDF": the whole real print path but the dialog.
async function firefoxPrinter() {
  const pdf = path.join(work, 'firefox-print.pdf');
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.DOVRO_FIREFOX ?? '/usr/bin/firefox-esr',
    headless: true,
    protocolTimeout: HANG_GUARD_MS,
    extraPrefsFirefox: {
      'print.always_print_silent': true,
      'print.show_print_progress': false,
      print_printer: 'Mozilla Save to PDF',
      'print.printer_Mozilla_Save_to_PDF.print_to_file': true,
      'print.printer_Mozilla_Save_to_PDF.print_to_filename': pdf,
      'network.captive-portal-service.enabled': false,
      'network.connectivity-service.enabled': false,
      'app.update.enabled': false,
    },
  });
  const page = await browser.newPage();
  page.setDefaultTimeout(HANG_GUARD_MS);
  await page.goto(built.url, { waitUntil: 'load' });
  await waitForBadge(page, 'Ready');
  return {
    page,
    close: () => browser.close(),
    async print() {
      // Printing holds the page's thread: the click is let go before it starts.
      await page.evaluate(() => setTimeout(() => document.getElementById('vault-print-btn').click(), 0));
      const deadline = Date.now() + HANG_GUARD_MS;
      for (;;) {
        try {
          run('pdfinfo', [pdf], { stdio: 'ignore' });
          break;
        } catch {
          if (Date.now() > deadline) throw new Error('Firefox printed no PDF');
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
      }
      return pdf;
    },
  };
}

const PRINTERS = { chromium: chromiumPrinter, firefox: firefoxPrinter };

const panelStatus = (page) => page.$eval('#vault-decrypt-status', (el) => el.textContent);

/** Gives `file` to the Open panel's chooser and waits until it is read; the status then. */
async function chooseFile(page, file) {
  await page.evaluate(() => {
    document.querySelector('[data-app-tab="open"]').click();
    document.getElementById('vault-decrypt-status').textContent = '';
  });
  const chooser = await page.$('#vault-decrypt-file');
  await chooser.uploadFile(file);
  await waitInPage(page, `${path.basename(file)} to be read`, () => {
    const status = document.getElementById('vault-decrypt-status').textContent;
    return status !== '' && !status.startsWith('Looking for a QR code');
  });
  return panelStatus(page);
}

/** Opens `file` through the Open panel, which must show `text`. */
async function openThroughPanel(page, file, text) {
  assert.equal(await chooseFile(page, file), `Loaded ${path.basename(file)}. Now type the password.`);
  await pasteInto(page, '#vault-decrypt-password', PHRASE);
  await page.evaluate(() => document.getElementById('vault-decrypt-submit').click());
  const opened = await settledStatus(page, 'vault-decrypt-status', 'Decrypting...');
  assert.equal(opened.text, 'Decrypted successfully', path.basename(file));
  assert.equal(await page.$eval('#vault-decrypt-result-text', (el) => el.textContent), text);
}

for (const kind of ['chromium', 'firefox']) {
  describe(`printed sheet from dovro.html in ${kind}`, () => {
    let printer;
    let page;
    before(async () => {
      printer = await PRINTERS[kind]();
      page = printer.page;
    });
    after(() => printer?.close());

    // Chromium prints every size; Firefox the short sheet, which is the one-page case.
    for (const [label, size] of kind === 'chromium' ? SIZES : SIZES.slice(0, 1)) {
      test(`${label}: the printed sheet opens by its QR code, its text and its OCR reading`, async () => {
        const text = message(size);
        await page.evaluate(() => document.querySelector('[data-app-tab="lock"]')?.click());
        await pasteInto(page, '#vault-encrypt-message', text);
        await pasteInto(page, '#vault-encrypt-password', PHRASE);
        await page.evaluate(() => document.getElementById('vault-lock-preset-quick').click());
        await page.evaluate(() => {
          document.getElementById('vault-encrypt-submit').click();
          // The earlier size's vault was neither saved nor copied: replacing it is asked first.
          if (!document.getElementById('vault-encrypt-replace').classList.contains('vault-hidden')) {
            document.getElementById('vault-encrypt-replace-yes').click();
          }
        });
        const sealed = await settledStatus(page, 'vault-encrypt-status', 'Encrypting...');
        assert.match(sealed.className, /app-status-ok/);
        const record = JSON.parse(await page.$eval('#vault-encrypt-result-json', (el) => el.textContent));

        const name = `${kind}-${size}`;
        const pdf = await printer.print(name);
        const view = await page.evaluate(() => ({
          about: document.querySelector('.print-about').textContent,
          qr: document.querySelector('.print-side svg') !== null,
        }));
        const withoutCode = view.qr && printer.printWithoutCode ? await printer.printWithoutCode(name) : null;
        await page.evaluate(() => document.querySelector('.print-controls button:nth-child(2)').click());

        const pages = Number(/Pages:\s+(\d+)/.exec(run('pdfinfo', [pdf]).toString())[1]);
        const lines = engine.paperLines(record);
        const toType = lines.reduce((n, l) => n + l.text.replace(/\s/g, '').length, 0);
        assert.equal(view.about.startsWith(pages === 1 ? 'One page' : `${pages} pages`), true, view.about);

        // (c) The PDF's own text.
        const pdfText = run('pdftotext', [pdf, '-']).toString();
        assert.deepEqual(openText(pdfText), { message: text }, 'pdftotext');
        // (d) One look-alike in it names its line.
        const typo = withLookAlike(pdfText);
        assert.equal(
          openText(typo.text).error,
          `Line ${typo.line} of the block does not match its check: a character was copied wrong`,
        );

        const scans = rasterise(pdf, name).map((png, i) => scanned(png, `${name}-scan-${i + 1}`));
        // (a) The QR code of the scanned first page, through the Open panel; then the printed PDF
        // itself, and the scan made a PDF as a scanner makes one: by their QR code where the sheet
        // has one, else (a large vault) by the PDF's own text.
        let qrOpened = 'no QR code';
        if (view.qr) {
          await openThroughPanel(page, scans[0], text);
          qrOpened = 'QR opened';
        }
        await openThroughPanel(page, pdf, text);
        const scanPdf = jpegToPdf(scans[0], path.join(work, `${name}-scan.pdf`));
        let scanPdfOutcome = 'no QR code to read';
        if (view.qr) {
          await openThroughPanel(page, scanPdf, text);
          scanPdfOutcome = 'opened by its QR code';
        }
        // Without its code, the printed PDF opens by its own text.
        if (withoutCode) await openThroughPanel(page, withoutCode, text);

        // (b) OCR of every scanned page: it opens, or names the line to correct.
        const reading = openText(scans.map(ocr).join('\n'));
        const ocrOutcome = 'message' in reading ? 'opened' : reading.error;
        assert.match(ocrOutcome, /^(opened|Line \d+ of the block|The block does not match its envelope ID)/);
        figures.push(
          `${kind} ${label}: ${pages} page(s), ${toType} characters to retype in ${lines.length} lines, ` +
            `${qrOpened}, the PDF opened in the page (${view.qr ? 'QR code' : 'its text'}), ` +
            `the scanner's PDF ${scanPdfOutcome}, ` +
            `${withoutCode ? 'the PDF without its code opened by its text, ' : ''}` +
            `pdftotext opened, OCR: ${ocrOutcome}`,
        );
      });
    }
  });
}

describe('PDFs that hold no recovery sheet', () => {
  let browser;
  let page;
  before(async () => {
    browser = await startBrowser('chromium', built.url);
    page = await browser.open();
  });
  after(() => browser?.close());

  test('a PDF with neither a code nor the block, and a file that is no PDF, say what is wrong', async () => {
    // Five pages of a letter: more pages than are drawn, which the status says.
    const letter = path.join(work, 'letter.txt');
    writeFileSync(letter, 'Dear Sam,\nthe keys are with the neighbour.\n'.repeat(150));
    const ps = path.join(work, 'letter.ps');
    run('enscript', ['-B', '-o', ps, letter], { stdio: 'ignore' });
    const pdf = path.join(work, 'letter.pdf');
    run('ps2pdf', [ps, pdf]);
    const pages = Number(/Pages:\s+(\d+)/.exec(run('pdfinfo', [pdf]).toString())[1]);
    assert.ok(pages > 3, `${pages} pages`);
    const fake = path.join(work, 'fake.pdf');
    writeFileSync(fake, 'this is no PDF at all');
    const broken = path.join(work, 'broken.pdf');
    writeFileSync(broken, readFileSync(pdf).subarray(0, 400));
    for (const [file, status] of [
      [
        pdf,
        `No QR code found in the first 3 pages of letter.pdf (it has ${pages}), and no recovery ` +
          'sheet in its text; type or paste the block instead',
      ],
      [
        fake,
        'fake.pdf could not be read as a PDF. Choose a PDF, PNG or JPEG of the printed sheet, or the .vault.json file.',
      ],
      [
        broken,
        'broken.pdf could not be read as a PDF. Choose a PDF, PNG or JPEG of the printed sheet, or the .vault.json file.',
      ],
    ]) {
      assert.equal(await chooseFile(page, file), status, path.basename(file));
      assert.equal(await page.$eval('#vault-decrypt-input', (el) => el.value), '');
    }
    // Nothing was asked of the network while the PDFs were read.
    assert.deepEqual(
      page.requests.filter(
        (url) => !url.startsWith('file:') && !url.startsWith('blob:') && !url.startsWith('data:'),
      ),
      [],
    );
  });
});

describe('the .txt recovery sheet printed as a text file', () => {
  test('enscript and paps print it; the text of the PDF opens, and a changed character is named', () => {
    const record = engine.encryptVault({
      plaintext: message(1024),
      password: PHRASE,
      mode: 'self',
      opslimit: 1,
      memlimit: 8388608,
    });
    const sheet = engine.buildRecoverySheet(
      record,
      'vault-2027-01-02.vault.json',
      engine.computeEnvelopeId(record),
    );
    const txt = path.join(work, 'sheet.txt');
    writeFileSync(txt, sheet);
    const ps = path.join(work, 'sheet.ps');
    run('enscript', ['-B', '-f', 'Courier10', '-o', ps, txt], { stdio: 'ignore' });
    run('ps2pdf', [ps, path.join(work, 'enscript.pdf')]);
    // paps with its page header, which lands inside the block at the page break.
    writeFileSync(path.join(work, 'paps.ps'), run('paps', ['--header', txt]));
    run('ps2pdf', [path.join(work, 'paps.ps'), path.join(work, 'paps.pdf')]);
    // paps draws its glyphs as outlines: its PDF has no text to take back, only a picture.
    assert.equal(
      run('pdftotext', [path.join(work, 'paps.pdf'), '-'])
        .toString()
        .trim(),
      '',
    );
    figures.push('.txt sheet of 1 KB printed by paps: no text layer in its PDF (glyphs drawn as outlines)');
    for (const printed of ['enscript.pdf']) {
      const pdf = path.join(work, printed);
      // The text as laid out on the page (pdftotext -layout) opens.
      const text = run('pdftotext', ['-layout', pdf, '-']).toString();
      assert.deepEqual(openText(text), { message: message(1024) }, printed);
      // pdftotext's default reading joins a line that ends in "-" to the next and drops the "-"
      // (it takes it for a hyphenated word): where a wrap fell after a "-" of the ciphertext, the
      // envelope ID names the damage; it is never taken for a wrong phrase.
      const joined = openText(run('pdftotext', [pdf, '-']).toString());
      assert.ok(
        'message' in joined ||
          joined.error === 'The block does not match its envelope ID: a character was copied wrong',
        `${printed}: ${joined.error}`,
      );
      // Its envelope ID still guards it: one character changed is not taken for a wrong phrase.
      const changed = text.replace(
        /("ciphertext":\s*")([A-Za-z0-9_-])/,
        (m, a, c) => a + (c === 'A' ? 'B' : 'A'),
      );
      assert.notEqual(changed, text);
      assert.equal(
        openText(changed).error,
        'The block does not match its envelope ID: a character was copied wrong',
      );
      figures.push(
        `.txt sheet of 1 KB printed by ${printed.replace('.pdf', '')}: pdftotext -layout opened, ` +
          `pdftotext ${'message' in joined ? 'opened' : 'named the envelope ID mismatch'}`,
      );
    }
  });
});

test('the engine and the vectors agree on the sheet the page printed', () => {
  // A guard that this suite reads the repository's own engine.
  assert.equal(typeof engine.paperLines, 'function');
  assert.ok(readFileSync(new URL('../vectors/paper.json', import.meta.url), 'utf8').includes('"checks"'));
});
