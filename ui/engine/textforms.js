// The three text forms a vault leaves the engine in (file, single line, recovery sheet), the
// envelope ID and suggested file names, and the reader that takes any of the forms back.
import { SITE_HOST } from './config.js';
import {
  SCHEMA_V1,
  SHEET_BEGIN,
  SHEET_END,
  VAULT_TEXT_PREFIX_V1,
  VAULT_TEXT_PREFIX_V2,
} from './constants.js';
import { canonicalJSON, fileForm, member, refuseDeepNesting } from './json.js';
import { lib } from './sodium.js';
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

const OUTER_RULER = '='.repeat(54);
const INNER_RULER = '-'.repeat(54);
const PIECE = 64;

function pieces(text) {
  const lines = [];
  const value = String(text);
  for (let i = 0; i < value.length; i += PIECE) lines.push('      ' + value.slice(i, i + PIECE));
  return lines;
}

function heading(title) {
  return [INNER_RULER, title, INNER_RULER, ''];
}

/** The printable recovery sheet: how to open the vault later, with the whole record inside. */
export function buildRecoverySheet(record, fileName, envelopeId) {
  const kdf = member(record, 'kdf');
  const isV1 = member(record, 'schema') === SCHEMA_V1;
  const mode = member(record, 'mode') === 'share' ? 'share with someone' : 'just for yourself';
  const mib = Math.round(member(kdf, 'memlimit') / 1048576);
  const lines = [
    OUTER_RULER,
    'VASKEL VAULT  RECOVERY SHEET',
    OUTER_RULER,
    '',
    `Locked at: ${member(record, 'created_at')}`,
    `Made on:   ${SITE_HOST}/chat`,
    '',
    ...heading('TO OPEN THIS LATER, YOU NEED TWO THINGS:'),
    '  1. THE LOCKED BOX FILE',
    `     File name:  ${fileName}`,
    '     Save this file. Email it to yourself. Put it on a USB drive.',
    '     The file is in your downloads folder.',
    '',
    '  2. YOUR SECRET PHRASE',
    '     This is the phrase you typed.',
    '     We do not know it. We do not store it.',
    '     If you forget it, the box CANNOT be opened. There is no recovery.',
    '',
    INNER_RULER,
    'EVERYTHING BELOW IS ALREADY INSIDE THE BOX.',
    'You do NOT need to save it separately.',
    'It is here only for your records.',
    INNER_RULER,
    '',
    '  Box name (envelope ID):',
    `      ${envelopeId}`,
    '',
    `  Box style:         ${member(record, 'schema')}`,
    `  Made by version:   ${member(record, 'version')}`,
    `  Mode:              ${mode}`,
    '',
    '  Lock recipe:',
  ];
  if (isV1) {
    const aead = member(record, 'aead');
    lines.push(`      Encryption:    ${member(aead, 'algorithm')} (24-byte nonce, 16-byte tag)`);
  } else {
    const wrap = member(record, 'wrap');
    const content = member(record, 'content');
    lines.push(
      `      Wrap (vault key): ${member(wrap, 'algorithm')} (24-byte nonce, 16-byte tag)`,
      `      Content:          ${member(content, 'algorithm')} (24-byte nonce, 16-byte tag)`,
    );
  }
  lines.push(
    `      Phrase mix:    ${member(kdf, 'algorithm')} (work units ${member(kdf, 'opslimit')}, memory ${mib} MiB)`,
    '',
    '  Your scramble code (salt, base64url):',
    `      ${member(kdf, 'salt')}`,
    '',
  );
  if (isV1) {
    const aead = member(record, 'aead');
    lines.push(
      '  Your secret number (nonce, base64url):',
      `      ${member(aead, 'nonce')}`,
      '',
      '  Encrypted message (ciphertext, base64url):',
      ...pieces(member(aead, 'ciphertext')),
    );
  } else {
    const wrap = member(record, 'wrap');
    const content = member(record, 'content');
    lines.push(
      '  Wrap nonce (base64url):',
      `      ${member(wrap, 'nonce')}`,
      '',
      '  Wrapped vault key (base64url):',
      ...pieces(member(wrap, 'wrapped_key')),
      '',
      '  Content nonce (base64url):',
      `      ${member(content, 'nonce')}`,
      '',
      '  Encrypted message (ciphertext, base64url):',
      ...pieces(member(content, 'ciphertext')),
    );
  }
  lines.push(
    '',
    ...heading('HOW TO OPEN THIS BOX AGAIN:'),
    `  1. Go to:    https://${SITE_HOST}/chat`,
    '  2. Drop EITHER the .vault.json file OR this recovery sheet onto',
    '     the page. (This sheet contains the full box at the bottom.)',
    '  3. Type your secret phrase.',
    '  4. Click "Open it!"',
    '',
    ...heading('THE LOCKED BOX (machine-readable copy)'),
    'If you lost the .vault.json file, you can paste this entire recovery',
    'sheet into the Open box on the page. The page will find the box',
    'content between the markers below automatically.',
    '',
    SHEET_BEGIN,
    ...fileForm(record).split('\n'),
    SHEET_END,
    '',
    ...heading('HOW TO VERIFY THIS PAGE IS HONEST:'),
    `  1. Go to:    https://${SITE_HOST}/verify`,
    '  2. Compare the SHA-256 of /chat/chat.js and /chat/sodium.js',
    '     against the signed integrity record.',
    '  3. If they match, the JavaScript is the published, signed version.',
    '',
    OUTER_RULER,
  );
  return lines.join('\n') + '\n';
}

// Behind a text prefix the payload's own decoders would report in the web view's words ("Type
// error", "JSON Parse error: ..."): say what that means for the user instead.
const DAMAGED = 'The vault text is damaged: ';
const COPY_AGAIN = 'Copy the whole vault text again from where it was shared.';

function readTextFormPayload(bytes) {
  let text;
  try {
    text = fromUtf8(bytes);
  } catch {
    throw new Error(`${DAMAGED}its content is not UTF-8 text. ${COPY_AGAIN}`);
  }
  refuseDeepNesting(text);
  try {
    return JSON.parse(text);
  } catch (failure) {
    const detail = failure && failure.message ? ` (${failure.message})` : '';
    throw new Error(`${DAMAGED}its content is not a complete vault record${detail}. ${COPY_AGAIN}`, {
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
  if (text === '') throw new Error('Paste a vault first');

  const begin = text.indexOf(SHEET_BEGIN);
  const end = text.indexOf(SHEET_END);
  if (begin >= 0 && end > begin) {
    const from = begin + SHEET_BEGIN.length;
    const inner = end >= from ? trimWhiteSpace(text.slice(from, end)) : '';
    refuseDeepNesting(inner);
    try {
      return JSON.parse(inner);
    } catch {
      throw new Error('Recovery sheet found but the embedded vault JSON is malformed');
    }
  }

  for (const prefix of [VAULT_TEXT_PREFIX_V2, VAULT_TEXT_PREFIX_V1]) {
    if (!text.startsWith(prefix)) continue;
    let bytes;
    try {
      bytes = b64urlDecode(text.slice(prefix.length));
    } catch {
      throw new Error('Vault text format is invalid');
    }
    return readTextFormPayload(bytes);
  }

  refuseDeepNesting(text);
  try {
    return JSON.parse(text);
  } catch {
    throw new Error('Could not parse vault. Drop the .vault.json file or the recovery sheet .txt file.');
  }
}
