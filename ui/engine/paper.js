// The vault on paper: the printed block's numbered lines with their check codes, and the lenient
// reader that takes back what printing, scanning, OCR or a person's typing gives (a wrapped line,
// a page header, curly quotes, a quote mark, one look-alike character). The layout and its rules
// are described in docs/FORMAT.md ("The printed block"); the native library implements the same.
import {
  PAPER_BEGIN,
  PAPER_CHECK_ALPHABET,
  PAPER_CHECK_LENGTH,
  PAPER_END,
  PAPER_GROUP,
  PAPER_PIECE,
  SHEET_BEGIN,
  SHEET_END,
} from './constants.js';
import { canonicalJSON, fileForm, refuseDeepNesting } from './json.js';
import { MESSAGES, messageOf } from './messages.js';
import { lib } from './sodium.js';
import { isWhiteSpace, trimWhiteSpace, utf8 } from './text.js';

export const MALFORMED_SHEET = MESSAGES.sheetMalformed;
export const lineMismatch = (n) => messageOf('paperLineMismatch', n);
export const lineMissing = (n) => messageOf('paperLineMissing', n);
export const ID_MISMATCH = MESSAGES.paperIdMismatch;

// Members whose values are base64url: printed in groups and cut into pieces.
const GROUPED = new Set(['salt', 'nonce', 'wrapped_key', 'ciphertext']);
const LONG_MEMBER = /^(\s*)"([a-z_]+)": "([A-Za-z0-9_-]*)"(,?)$/;
const B64URL = /^[A-Za-z0-9_-]*$/;
const JSON_START = /^["{}[\],]/;
const CURLY = /[\u201c\u201d\u201e\u201f\u2033]/g;
const LINE_BREAK = /\r\n|[\n\r\u2028\u2029]/;
const QUOTE_MARKS = /^(?:\s*>)+/;
const LOOK_ALIKES = { O: '0', I: '1', L: '1' };

function withoutWhiteSpace(text) {
  let out = '';
  for (let i = 0; i < text.length; i++) if (!isWhiteSpace(text.charCodeAt(i))) out += text[i];
  return out;
}

/** The check code of a block line: its number and its text without white space, hashed. */
export function lineCheck(number, text) {
  const digest = lib().crypto_hash_sha256(utf8(`${number}:${withoutWhiteSpace(text)}`));
  let code = '';
  let acc = 0;
  let bits = 0;
  for (let i = 0; code.length < PAPER_CHECK_LENGTH;) {
    if (bits < 5) {
      acc = (acc << 8) | digest[i++];
      bits += 8;
    }
    bits -= 5;
    code += PAPER_CHECK_ALPHABET[(acc >> bits) & 31];
  }
  return code;
}

function grouped(value) {
  const groups = [];
  for (let i = 0; i < value.length; i += PAPER_GROUP) groups.push(value.slice(i, i + PAPER_GROUP));
  return groups.join(' ');
}

/**
 * The printed block: the record's file form, base64url values in groups of five and cut into
 * pieces of forty, each line numbered from 1 with its check code.
 */
export function paperLines(record) {
  const texts = [];
  for (const line of fileForm(record).split('\n')) {
    const m = LONG_MEMBER.exec(line);
    if (!m || !GROUPED.has(m[2])) {
      texts.push(line);
      continue;
    }
    const [, indent, name, value, comma] = m;
    if (value.length <= PAPER_PIECE) {
      texts.push(`${indent}"${name}": "${grouped(value)}"${comma}`);
      continue;
    }
    texts.push(`${indent}"${name}": "`);
    for (let i = 0; i < value.length; i += PAPER_PIECE) {
      const last = i + PAPER_PIECE >= value.length;
      texts.push(`${indent}  ${grouped(value.slice(i, i + PAPER_PIECE))}${last ? `"${comma}` : ''}`);
    }
  }
  return texts.map((text, i) => ({ number: i + 1, text, check: lineCheck(i + 1, text) }));
}

/** The envelope ID in groups of four, as two lines of eight groups. */
export function groupedEnvelopeId(id) {
  const groups = String(id).match(/.{1,4}/g) ?? [];
  return [groups.slice(0, 8).join(' '), groups.slice(8).join(' ')];
}

/** The block as plain text, as the print view shows it: markers, lines, then the envelope ID. */
export function paperBlockText(record, envelopeId) {
  const lines = paperLines(record);
  const width = String(lines.length).length;
  const textWidth = Math.max(...lines.map((l) => l.text.length));
  const out = [PAPER_BEGIN];
  for (const l of lines) {
    out.push(`${String(l.number).padStart(width)}  ${l.text.padEnd(textWidth)}  ${l.check}`);
  }
  out.push(PAPER_END, 'Envelope ID:', ...groupedEnvelopeId(envelopeId).map((g) => `  ${g}`));
  return out.join('\n') + '\n';
}

function normalizeLine(line) {
  return trimWhiteSpace(line.replace(CURLY, '"').replace(QUOTE_MARKS, ''));
}

// "12  text  CODE" with OCR's usual look-alikes in the number and the code read back.
function numberedLine(line) {
  let cut = 0;
  while (cut < line.length && !isWhiteSpace(line.charCodeAt(cut))) cut++;
  const head = line.slice(0, cut).replace(/[OoIl|]/g, (c) => (c === 'O' || c === 'o' ? '0' : '1'));
  if (cut === 0 || cut > 4 || !/^\d+$/.test(head) || !/\d/.test(line.slice(0, cut))) return null;
  const rest = trimWhiteSpace(line.slice(cut));
  let split = rest.length;
  while (split > 0 && !isWhiteSpace(rest.charCodeAt(split - 1))) split--;
  const text = split > 0 ? trimWhiteSpace(rest.slice(0, split)) : rest;
  const code =
    split > 0
      ? rest
          .slice(split)
          .replace(/[a-z]/g, (c) => c.toUpperCase())
          .replace(/[OIL]/g, (c) => LOOK_ALIKES[c])
      : '';
  return { number: Number(head), text, code };
}

function checked(entry) {
  return (
    entry !== null &&
    entry.code.length === PAPER_CHECK_LENGTH &&
    lineCheck(entry.number, entry.text) === entry.code
  );
}

// Where the block is: between the exact markers, else between the marker words (the end one may
// be lost), else nowhere in particular (only numbered lines with good checks then make a block).
function blockRegion(text) {
  const begin = text.indexOf(SHEET_BEGIN);
  const end = text.indexOf(SHEET_END);
  if (begin >= 0 && end > begin) {
    const from = begin + SHEET_BEGIN.length;
    return { text: end >= from ? text.slice(from, end) : '', marked: true };
  }
  const words = (w) => new RegExp(w.split(' ').join('[\\t-\\r ]*'), 'i');
  const loose = words(PAPER_BEGIN).exec(text);
  const early = words(PAPER_END).exec(text);
  // As with the exact markers, an end before the begin is no block.
  if (loose && !(early && early.index < loose.index)) {
    const from = loose.index + loose[0].length;
    const after = words(PAPER_END).exec(text.slice(from));
    const inner = after ? text.slice(from, from + after.index) : text.slice(from);
    // The marker lines' own dashes, which a PDF's text may join to the block's first or last line.
    return { text: inner.replace(/^[\t-\r -]*-/, '').replace(/-[\t-\r -]*$/, ''), marked: true };
  }
  return { text, marked: false };
}

// Joins the block's lines into JSON text: a line break inside a text value is dropped, white space
// inside a base64url value is dropped, and (unless every line is known to be the block's) lines that
// cannot be part of the record are left out: page headers, footers, page numbers.
function mend(lines, dropForeign) {
  let out = '';
  let inString = false;
  let str = '';
  for (const line of lines) {
    if (line === '') continue;
    if (dropForeign && inString) {
      const compact = withoutWhiteSpace(line);
      const quote = compact.indexOf('"');
      if (!B64URL.test(quote < 0 ? compact : compact.slice(0, quote))) continue;
    } else if (dropForeign && !JSON_START.test(line)) continue;
    for (let i = 0; i < line.length; i++) {
      const ch = line[i];
      if (!inString) {
        if (ch === '"') {
          inString = true;
          str = '';
        } else out += ch;
      } else if (ch === '\\' && i + 1 < line.length) {
        str += ch + line[++i];
      } else if (ch === '"') {
        inString = false;
        const compact = withoutWhiteSpace(str);
        out += `"${compact !== str && B64URL.test(compact) ? compact : str}"`;
      } else str += ch;
    }
    if (!inString) out += '\n';
  }
  return inString ? `${out}"${str}` : out;
}

// The 64 hexadecimal characters after the words "envelope ID", spaces and line breaks skipped.
function printedEnvelopeId(text) {
  const label = /envelope[\t-\r ]*id\W*/i.exec(text);
  if (!label) return null;
  let id = '';
  for (let i = label.index + label[0].length; i < text.length && id.length < 64; i++) {
    const c = text[i];
    if (isWhiteSpace(c.charCodeAt(0))) continue;
    const hex = c === 'O' || c === 'o' ? '0' : c === 'l' || c === 'I' ? '1' : c.toLowerCase();
    if (!/[0-9a-f]/.test(hex)) break;
    id += hex;
  }
  return id.length === 64 ? id : null;
}

/**
 * Reads a recovery sheet or printed block as paper gives it back. Returns undefined when the text
 * holds neither markers nor checked lines; throws when it holds a block that cannot be read.
 */
export function readPaper(input) {
  const text = String(input);
  const region = blockRegion(text);
  const lines = region.text.split(LINE_BREAK).map(normalizeLine);
  const numbered = lines.map(numberedLine);
  const good = numbered.filter(checked).length;
  const printed = good >= (region.marked ? 1 : 2);
  if (!region.marked && !printed) return undefined;

  let texts = lines;
  if (printed) {
    texts = [];
    let expected = 1;
    for (const entry of numbered) {
      // A page number or a date that looks numbered is no line of the block; a later line that
      // checks means one was lost.
      if (entry === null || entry.text === '' || entry.number < expected) continue;
      if (entry.number > expected) {
        if (checked(entry)) throw new Error(lineMissing(expected));
        continue;
      }
      if (!checked(entry)) throw new Error(lineMismatch(entry.number));
      texts.push(entry.text);
      expected++;
    }
  }
  const json = mend(texts, !printed).trim();
  refuseDeepNesting(json);
  let value;
  try {
    value = JSON.parse(json);
  } catch {
    throw new Error(MALFORMED_SHEET);
  }
  const id = printedEnvelopeId(text);
  if (id !== null && id !== lib().to_hex(lib().crypto_hash_sha256(utf8(canonicalJSON(value))))) {
    throw new Error(ID_MISMATCH);
  }
  return value;
}
