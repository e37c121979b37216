// The three text forms a vault leaves the engine in (file, single line, recovery sheet), the
// envelope ID and suggested file names, and the reader that takes any of the forms back.
import { SITE_HOST } from './config.js';
import SHEET from './sheet.json' with { type: 'json' };
import {
  SCHEMA_V1,
  SHEET_BEGIN,
  SHEET_END,
  VAULT_TEXT_PREFIX_V1,
  VAULT_TEXT_PREFIX_V2,
} from './constants.js';
import { canonicalJSON, fileForm, member, refuseDeepNesting } from './json.js';
import { MESSAGES, messageOf } from './messages.js';
import { lib } from './sodium.js';
import { readPaper } from './paper.js';
import { b64urlDecode, b64urlEncode, fromUtf8, trimWhiteSpace, utf8 } from './text.js';

/** The single-line form: prefix by schema, then base64url of the canonical JSON. */
export function vaultToText(record) {
  const prefix = member(record, 'schema') === SCHEMA_V1 ? VAULT_TEXT_PREFIX_V1 : VAULT_TEXT_PREFIX_V2;
  return prefix + b64urlEncode(utf8(canonicalJSON(record)));
}

/** SHA-256 of the canonical JSON, as 64 lowercase hex characters: a name people can quote. */
export function computeEnvelopeId(record) {
  const sodium = lib();
  return sodium.to_hex(sodium.crypto_hash_sha256(utf8(canonicalJSON(record))));
}

/** The time stamp of a save: created_at's form with ":" and "." as "-", "T" as "_", no "Z". */
export function fileStamp(date = new Date()) {
  return date.toISOString().replace(/[:.]/g, '-').replace('T', '_').replace(/Z$/, '');
}

export function vaultFileName(date = new Date()) {
  return `vault-${fileStamp(date)}.vault.json`;
}

export function recoverySheetFileName(date = new Date()) {
  return `vault-recovery-${fileStamp(date)}.txt`;
}

/** The name a recovery sheet gives for its vault file: the date of sealing only. */
export function sheetFileName(date = new Date()) {
  return `vault-${date.toISOString().slice(0, 10)}.vault.json`;
}

const PIECE = 64;
const VERSION_TAG = /^\[(v[12])\]/;
const WHOLE_LINE = /^\{(pieces:[a-z_.]+|file_form)\}$/;
const PLACEHOLDER = /\{([a-z_.]+)\}/g;

function pieces(text) {
  const lines = [];
  const value = String(text);
  for (let i = 0; i < value.length; i += PIECE) lines.push('      ' + value.slice(i, i + PIECE));
  return lines;
}

function memberAt(record, path) {
  return path.split('.').reduce((value, name) => member(value, name), record);
}

/**
 * The printable recovery sheet: how to open the vault later, with the whole record inside. Its
 * lines are in sheet.json, which the native library builds its sheets from too.
 */
export function buildRecoverySheet(record, fileName, envelopeId) {
  const version = member(record, 'schema') === SCHEMA_V1 ? 'v1' : 'v2';
  const values = {
    site_host: SITE_HOST,
    file_name: fileName,
    envelope_id: envelopeId,
    mode_words: member(record, 'mode') === 'share' ? 'share with someone' : 'just for yourself',
    memory_mib: Math.round(memberAt(record, 'kdf.memlimit') / 1048576),
    sheet_begin: SHEET_BEGIN,
    sheet_end: SHEET_END,
  };
  const lines = [];
  for (const entry of SHEET.lines) {
    const tag = VERSION_TAG.exec(entry);
    if (tag && tag[1] !== version) continue;
    const line = tag ? entry.slice(tag[0].length) : entry;
    const whole = WHOLE_LINE.exec(line);
    if (whole && whole[1] === 'file_form') lines.push(...fileForm(record).split('\n'));
    else if (whole) lines.push(...pieces(memberAt(record, whole[1].slice('pieces:'.length))));
    else {
      lines.push(
        line.replace(PLACEHOLDER, (_, name) =>
          Object.hasOwn(values, name) ? String(values[name]) : `${memberAt(record, name)}`,
        ),
      );
    }
  }
  return lines.join('\n') + '\n';
}

// Behind a text prefix the payload's own decoders would report in the web view's words ("Type
// error", "JSON Parse error: ..."): say what that means for the user instead.
function readTextFormPayload(bytes) {
  let text;
  try {
    text = fromUtf8(bytes);
  } catch {
    throw new Error(MESSAGES.textNotUtf8);
  }
  refuseDeepNesting(text);
  try {
    return JSON.parse(text);
  } catch (failure) {
    throw new Error(messageOf('textNotRecord', failure?.message || String(failure)), {
      cause: failure,
    });
  }
}

/**
 * Reads pasted or loaded text in any of the three forms and returns the JSON value it holds. The
 * value is not tested as a vault here: opening does that.
 */
export function parseVaultInput(input) {
  const text = trimWhiteSpace(input === undefined || input === null ? '' : String(input));
  if (text === '') throw new Error(MESSAGES.pasteFirst);

  const begin = text.indexOf(SHEET_BEGIN);
  const end = text.indexOf(SHEET_END);
  if (begin >= 0 && end > begin) {
    const from = begin + SHEET_BEGIN.length;
    const inner = end >= from ? trimWhiteSpace(text.slice(from, end)) : '';
    refuseDeepNesting(inner);
    try {
      return JSON.parse(inner);
    } catch {
      // Printed and read back, the block comes wrapped, quoted or with a page header inside.
      return readPaper(text);
    }
  }

  for (const prefix of [VAULT_TEXT_PREFIX_V2, VAULT_TEXT_PREFIX_V1]) {
    if (!text.startsWith(prefix)) continue;
    let bytes;
    try {
      bytes = b64urlDecode(text.slice(prefix.length));
    } catch {
      throw new Error(MESSAGES.textFormatInvalid);
    }
    return readTextFormPayload(bytes);
  }

  refuseDeepNesting(text);
  try {
    return JSON.parse(text);
  } catch {
    const paper = readPaper(text);
    if (paper !== undefined) return paper;
    throw new Error(MESSAGES.notAVault);
  }
}
