// The two ways a vault is written as JSON: canonical (associated data, envelope ID, single-line
// text) and the file form (vault files, the recovery sheet, the result display). Records are read
// with JSON.parse: numbers become doubles, a repeated key's last value wins.
import { MAX_NESTING_DEPTH } from './constants.js';
import { messageOf } from './messages.js';

/** The refusal of a vault text nested deeper than the format allows, as the native reader words it. */
export const TOO_DEEP = messageOf('nestedTooDeep', MAX_NESTING_DEPTH);

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const OPENERS = new Set([0x5b, 0x7b]);
const CLOSERS = new Set([0x5d, 0x7d]);

/**
 * Whether a JSON text opens more than MAX_NESTING_DEPTH objects and arrays inside one another. Run
 * before JSON.parse, whose recursion (and that of everything that walks the value afterwards)
 * would otherwise go as deep as a hostile text asks. Exact for well-formed JSON; malformed text is
 * left for JSON.parse to refuse.
 */
export function nestsTooDeep(text) {
  let depth = 0;
  let inString = false;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (inString) {
      if (c === BACKSLASH) i++;
      else if (c === QUOTE) inString = false;
    } else if (c === QUOTE) {
      inString = true;
    } else if (OPENERS.has(c)) {
      if (++depth > MAX_NESTING_DEPTH) return true;
    } else if (CLOSERS.has(c)) {
      // A close without an open: JSON.parse refuses the text right there, before any deeper part.
      if (depth === 0) return false;
      depth--;
    }
  }
  return false;
}

/** Throws the format's own refusal for a text nested deeper than it allows; run before JSON.parse. */
export function refuseDeepNesting(text) {
  if (nestsTooDeep(text)) throw new Error(TOO_DEEP);
}

function isPlainObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** Compares two keys as sequences of UTF-16 code units. */
function byCodeUnits(a, b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

/**
 * Canonical JSON: members sorted by UTF-16 code units at every level, no white space, strings and
 * numbers exactly as JSON.stringify writes them (well-formed escapes, shortest round-trip numbers,
 * -0 as 0, non-finite numbers as null).
 */
export function canonicalJSON(value) {
  if (value === null || typeof value !== 'object') {
    if (typeof value === 'number' || typeof value === 'string' || typeof value === 'boolean') {
      return JSON.stringify(value);
    }
    return 'null';
  }
  if (Array.isArray(value)) {
    return '[' + value.map((item) => canonicalJSON(item)).join(',') + ']';
  }
  const keys = Object.keys(value)
    .filter((k) => value[k] !== undefined && typeof value[k] !== 'function')
    .sort(byCodeUnits);
  return '{' + keys.map((k) => JSON.stringify(k) + ':' + canonicalJSON(value[k])).join(',') + '}';
}

/** The file form: two-space indentation, members in their own order, no final line break. */
export function fileForm(value) {
  return JSON.stringify(value, null, 2);
}

/**
 * How a value appears inside a message: absent as "undefined", texts as themselves, arrays as their
 * elements joined by ",", any object as "[object Object]". Never calls into the value itself, so a
 * record holding a member named toString cannot break an error message.
 */
export function renderValue(value) {
  if (value === undefined) return 'undefined';
  if (value === null) return 'null';
  if (Array.isArray(value)) {
    return value.map((item) => (item === null || item === undefined ? '' : renderValue(item))).join(',');
  }
  if (isPlainObject(value)) return '[object Object]';
  return String(value);
}

/** A record member, only if the record itself holds it (never one inherited from a prototype). */
export function member(record, name) {
  return record !== null &&
    (typeof record === 'object' || typeof record === 'string') &&
    Object.prototype.hasOwnProperty.call(record, name)
    ? record[name]
    : undefined;
}

/** True for what the vault format calls a JSON object: an object or an array, never null. */
export function isObjectLike(value) {
  return value !== null && typeof value === 'object';
}
