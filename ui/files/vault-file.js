// What the Open panel accepts as a vault, however it arrives (dropped, chosen in the web view's
// chooser, picked through the native open dialog, handed over by the shell, or pasted): text of at
// most the format's input limit, which the largest valid vault in any of its forms fits with a
// margin, holding no NUL. Larger input is refused before a single byte of it is read or shown, and
// a file that is not text is refused with words a user can act on instead of filling the vault
// text box with replacement characters.
import { MAX_INPUT_BYTES } from '../engine/constants.js';

export const MAX_VAULT_FILE_BYTES = MAX_INPUT_BYTES;
const LIMIT = `${MAX_INPUT_BYTES / 1048576} MiB`;
const WHAT_TO_CHOOSE = 'Choose the .vault.json file or the recovery sheet .txt file.';
const WHAT_TO_PASTE = 'Paste only the vault text, the .vault.json file or the recovery sheet.';

export const COULD_NOT_READ = 'Could not read file';

// Characters that would let a file's name rearrange what the status line or the vault text box
// says around it: control characters (line breaks among them), line and paragraph separators,
// and the marks that reorder text.
const UNSHOWABLE = /[\p{Cc}\u2028\u2029\u200e\u200f\u202a-\u202e\u2066-\u2069]/gu;

/** A file's name as the page shows it: without those characters, and "file" when none is left. */
export function shownName(name) {
  const shown = String(name ?? '').replace(UNSHOWABLE, '');
  return shown === '' ? 'file' : shown;
}

export function tooLargeMessage(name) {
  return `${name} is larger than ${LIMIT}, too large to be a vault. ${WHAT_TO_CHOOSE}`;
}

/** The status for text in the box (pasted, dropped or typed) over the limit. */
export function tooLargeTextMessage(what = 'The pasted text') {
  return `${what} is larger than ${LIMIT}, too large to be a vault. ${WHAT_TO_PASTE}`;
}

/**
 * Text of more than this many UTF-8 bytes is kept aside instead of being put into the vault text
 * box: laying out megabytes in a text box blocks the window for seconds. Every vault DOVRO makes
 * fits well below it (a message of the largest size gives about 350 KB of vault).
 */
export const KEEP_ASIDE_BYTES = 1024 * 1024;

const encoder = new TextEncoder();

/**
 * Whether a text would take more than `bytes` as UTF-8. Cheap for any size: a text of more code
 * units than that has bytes is over it without being encoded.
 */
export function textOver(text, bytes) {
  if (text.length > bytes) return true;
  if (text.length * 3 <= bytes) return false;
  return encoder.encode(text).length > bytes;
}

/** Whether a text would take more than the input limit as UTF-8. */
export function textTooLarge(text) {
  return textOver(text, MAX_INPUT_BYTES);
}

/** A size as the summary of kept text shows it: "2.9 MiB". */
export function sizeInMiB(bytes) {
  return `${(bytes / 1048576).toFixed(1)} MiB`;
}

/** The UTF-8 size of a text, in bytes. */
export function utf8Size(text) {
  return encoder.encode(text).length;
}

export function notTextMessage(name) {
  return `${name} is not a text file, so it cannot be a vault. ${WHAT_TO_CHOOSE}`;
}

/** A NUL never occurs in any form of a vault; it is the mark of a binary file. */
export function looksBinary(text) {
  return text.includes('\0');
}

/**
 * The text of a vault file's bytes, by the rule every way in shares (the shell's and dovro-cli's
 * is src/core/vault_text.cc; tests/vectors/file-text.json holds both to it): UTF-8, or UTF-16 when
 * the file starts with its byte-order mark; a leading mark is dropped; strictly: null when the
 * bytes are not text in that encoding.
 */
export function decodeVaultFile(bytes) {
  let encoding = 'utf-8';
  if (bytes.length >= 2 && bytes[0] === 0xff && bytes[1] === 0xfe) encoding = 'utf-16le';
  else if (bytes.length >= 2 && bytes[0] === 0xfe && bytes[1] === 0xff) encoding = 'utf-16be';
  let text;
  try {
    text = new TextDecoder(encoding, { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
  return text;
}

/**
 * Reads a dropped or chosen file for the vault text box.
 * @returns {Promise<{ text: string } | { error: string }>} the text, or the status to show
 */
export function readVaultFile(file) {
  const name = shownName(file.name);
  if (file.size > MAX_VAULT_FILE_BYTES) return Promise.resolve({ error: tooLargeMessage(name) });
  return new Promise((resolve) => {
    const reader = new FileReader();
    reader.addEventListener('load', () => {
      const text = reader.result ? decodeVaultFile(new Uint8Array(reader.result)) : '';
      // Binary content can decode as text; it still never belongs in the vault text box.
      resolve(text === null || looksBinary(text) ? { error: notTextMessage(name) } : { text });
    });
    reader.addEventListener('error', () => resolve({ error: COULD_NOT_READ }));
    try {
      reader.readAsArrayBuffer(file);
    } catch {
      resolve({ error: COULD_NOT_READ });
    }
  });
}

/**
 * The status for a file the shell could not hand over, by the kind it names (`name` is how the
 * status calls the file), or null for failures that are only logged (a dialog that could not be
 * shown, a location that is not a local file).
 */
export function fileFailureMessage(kind, name) {
  switch (kind) {
    case 'too-large':
      return tooLargeMessage(name);
    case 'not-utf8':
      return notTextMessage(name);
    case 'unreadable':
      return COULD_NOT_READ;
    default:
      return null;
  }
}

/** The status for a failed native pick. */
export function pickFailureMessage(failure) {
  return fileFailureMessage(failure?.kind, 'The chosen file');
}
