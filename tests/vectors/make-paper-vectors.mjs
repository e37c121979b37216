#!/usr/bin/env node
// Writes the vectors of the printed block and of reading paper back (paper.json, paper/). Run by
// hand when the printed layout gains a case (never by a test):   node tests/vectors/make-paper-vectors.mjs
// The damaged inputs are what printing, scanning, OCR and typing were seen to do to a sheet.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';

import { engine } from '../engine/support.mjs';

const HERE = new URL('./', import.meta.url);
const read = (name) => readFileSync(new URL(name, HERE), 'utf8');
const sealed = JSON.parse(read('sealed.json'));
const openCases = JSON.parse(read('open.json'));
mkdirSync(new URL('paper/', HERE), { recursive: true });

const files = {};
function write(name, text) {
  writeFileSync(new URL(`paper/${name}`, HERE), text);
  files[name] = text;
  return `paper/${name}`;
}

function vector(name) {
  const v = sealed.find((s) => s.name === name);
  const record = JSON.parse(read(`sealed/${v.files.file}`));
  const opened = openCases.find((c) => c.input_file === `sealed/${v.files.file}`);
  return { record, sheet: read(`sealed/${v.files.sheet}`), phrase: opened.phrase, message: opened.message };
}

// Printing a text file: every line cut at `width` columns, a browser's header and footer at a page
// break that falls `at` lines in.
function printed(text, width, at) {
  const lines = [];
  for (const line of text.split('\n')) {
    if (line === '') lines.push('');
    for (let i = 0; i < line.length; i += width) lines.push(line.slice(i, i + width));
  }
  lines.splice(at, 0, '1/2/27, 5:34 AM', 'file:///home/user/vault-recovery.txt 1/2', '', '2/2');
  return lines.join('\n');
}

// One character of the line numbered `number` swapped for its look-alike (l/1, O/0, I/l).
function lookAlike(block, number) {
  const swap = { l: '1', 1: 'l', O: '0', 0: 'O', I: 'l' };
  return block
    .split('\n')
    .map((line) => {
      const m = /^(\s*)(\d+)(\s+)(.*?)(\s+\S{4})$/.exec(line);
      if (!m || Number(m[2]) !== number) return line;
      const at = [...m[4]].findIndex((c, i) => i > m[4].indexOf('"') && c in swap);
      const text = m[4].slice(0, at) + swap[m[4][at]] + m[4].slice(at + 1);
      return m[1] + m[2] + m[3] + text + m[5];
    })
    .join('\n');
}

const small = vector('small-self');
const long = vector('long-message');
const smallId = engine.computeEnvelopeId(small.record);
const longId = engine.computeEnvelopeId(long.record);
const smallBlock = engine.paperBlockText(small.record, smallId);
const longBlock = engine.paperBlockText(long.record, longId);

const blocks = [
  { record_file: 'sealed/small-self.vault.json', block_file: write('small-self.block.txt', smallBlock) },
  { record_file: 'sealed/long-message.vault.json', block_file: write('long-message.block.txt', longBlock) },
];

// As OCR returns a page: curly quotes, quoted in a mail reply, uneven spaces, a check code in lower
// case with O for 0, and a page footer and header inside.
const ocr = smallBlock
  .replace(/"/g, (_, i) => (i % 2 ? '\u201d' : '\u201c'))
  .split('\n')
  .map(
    (line) =>
      `> ${line.replace(/ {2,}/g, '   ').replace(/ (\S{4})$/, (m, code) => ` ${code.toLowerCase()}`)}`,
  )
  .join('\n')
  .replace('\n> 12 ', '\n> Page 1 of 2\n>\n> DOVRO recovery sheet, page 2\n> 12 ');
const withoutMarkers = smallBlock
  .split('\n')
  .filter((l) => !l.endsWith(' VASKEL VAULT'))
  .join('\n');
const missing = smallBlock
  .split('\n')
  .filter((l) => !/^ ?9 /.test(l))
  .join('\n');
const idChanged = smallBlock.replace(/\n {2}(\S)/, (m, c) => `\n  ${c === 'a' ? 'b' : 'a'}`);
const longOneWrong = lookAlike(longBlock, 40);
const wrongLine = lookAlike(smallBlock, 16);

const wrappedSheet = printed(long.sheet, 76, 150);
const sheetNoEnd = printed(long.sheet, 80, 130)
  .split('\n')
  .filter((l) => !l.includes('END VASKEL'))
  .join('\n');
// pdftotext of an enscript print joined the begin marker's last dash to the block's first line.
const sheetJoinedMarker = printed(long.sheet, 80, 140).replace(
  '----- BEGIN VASKEL VAULT -----\n{',
  '----- BEGIN VASKEL VAULT ----{',
);
const sheetOneWrong = wrappedSheet.replace(/("ciphertext": ")(\w)/, (m, a, c) => a + (c === 'l' ? '1' : 'l'));

const opens = (name, file, v) => ({
  name,
  input_file: write(file, files[file] ?? ''),
  phrase: v.phrase,
  slow: false,
  message: v.message,
});
const fails = (name, file, text, v, error) => ({
  name,
  input_file: write(file, text),
  phrase: v.phrase,
  error,
});

files['small-self.block.txt'] = smallBlock;
files['long-message.block.txt'] = longBlock;
const open = [
  opens('printed block', 'small-self.block.txt', small),
  opens('printed block of a long message', 'long-message.block.txt', long),
  {
    ...opens('printed block as OCR reads it', 'small-self.ocr.txt', small),
    input_file: write('small-self.ocr.txt', ocr),
  },
  {
    ...opens('printed block without its marker lines', 'small-self.no-markers.txt', small),
    input_file: write('small-self.no-markers.txt', withoutMarkers),
  },
  {
    ...opens('sheet printed with wrapped lines and a page header', 'long-message.wrapped-sheet.txt', long),
    input_file: write('long-message.wrapped-sheet.txt', wrappedSheet),
  },
  {
    ...opens('wrapped sheet whose end marker was lost', 'long-message.sheet-no-end.txt', long),
    input_file: write('long-message.sheet-no-end.txt', sheetNoEnd),
  },
  {
    ...opens('sheet whose begin marker ran into the block', 'long-message.joined-marker.txt', long),
    input_file: write('long-message.joined-marker.txt', sheetJoinedMarker),
  },
  fails(
    'printed block with a look-alike character',
    'small-self.wrong-line.txt',
    wrongLine,
    small,
    'Line 16 of the block does not match its check: a character was copied wrong',
  ),
  fails(
    'long printed block with a look-alike character',
    'long-message.wrong-line.txt',
    longOneWrong,
    long,
    'Line 40 of the block does not match its check: a character was copied wrong',
  ),
  fails(
    'printed block with a line left out',
    'small-self.missing-line.txt',
    missing,
    small,
    'Line 9 of the block is missing: copy it from the sheet',
  ),
  fails(
    'printed block under another envelope ID',
    'small-self.other-id.txt',
    idChanged,
    small,
    'The block does not match its envelope ID: a character was copied wrong',
  ),
  fails(
    'wrapped sheet with a look-alike character',
    'long-message.wrong-sheet.txt',
    sheetOneWrong,
    long,
    'The block does not match its envelope ID: a character was copied wrong',
  ),
];

const checks = [
  [1, '{'],
  [2, '  "schema": "VASKEL-VAULT-V2",'],
  [2, '"schema":"VASKEL-VAULT-V2",'],
  [16, '    IyEiA PDqZu oohYs vfF1w 3E4Wl BoI_Y SGJ72 KI9La'],
  [999, 'Grüße'],
].map(([number, text]) => ({ number, text, check: engine.lineCheck(number, text) }));

writeFileSync(new URL('paper.json', HERE), JSON.stringify({ checks, blocks, open }, null, 2) + '\n');
