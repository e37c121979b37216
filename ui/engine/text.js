// UTF-8 and base64url, the two conversions every stored byte goes through.
import { MESSAGES, messageOf } from './messages.js';

const encoder = new TextEncoder();

/** UTF-8 bytes of a text; an unpaired surrogate becomes U+FFFD, as the WHATWG encoder does. */
export function utf8(text) {
  return encoder.encode(String(text));
}

/** Strict UTF-8 decoding: any malformed input fails; one leading byte-order mark is dropped. */
export function fromUtf8(bytes) {
  return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
}

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
const DECODE = new Int16Array(128).fill(-1);
for (let i = 0; i < ALPHABET.length; i++) DECODE[ALPHABET.charCodeAt(i)] = i;

/** URL-safe base64 without padding. */
export function b64urlEncode(bytes) {
  let out = '';
  const n = bytes.length;
  let i = 0;
  for (; i + 3 <= n; i += 3) {
    const v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += ALPHABET[v >> 18] + ALPHABET[(v >> 12) & 63] + ALPHABET[(v >> 6) & 63] + ALPHABET[v & 63];
  }
  if (n - i === 1) {
    const v = bytes[i] << 16;
    out += ALPHABET[v >> 18] + ALPHABET[(v >> 12) & 63];
  } else if (n - i === 2) {
    const v = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += ALPHABET[v >> 18] + ALPHABET[(v >> 12) & 63] + ALPHABET[(v >> 6) & 63];
  }
  return out;
}

/**
 * Strict URL-safe unpadded base64: every character must be in the alphabet (no padding, no white
 * space), a final group of one character is refused, and so are non-zero spare bits.
 * Written here rather than taken from libsodium, whose decoder lets some bytes outside the
 * alphabet through.
 */
export function b64urlDecode(text) {
  if (typeof text !== 'string') throw new Error('invalid base64url input: not a string');
  const len = text.length;
  const rest = len % 4;
  if (rest === 1) throw new Error(MESSAGES.base64Truncated);
  const out = new Uint8Array(Math.floor(len / 4) * 3 + (rest === 0 ? 0 : rest - 1));
  let acc = 0;
  let bits = 0;
  let o = 0;
  for (let i = 0; i < len; i++) {
    const c = text.charCodeAt(i);
    const v = c < 128 ? DECODE[c] : -1;
    if (v < 0) throw new Error(messageOf('base64BadCharacter', i));
    acc = ((acc << 6) | v) & 0xffffff;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out[o++] = (acc >> bits) & 0xff;
    }
  }
  if (bits > 0 && (acc & ((1 << bits) - 1)) !== 0) {
    throw new Error(MESSAGES.base64Padding);
  }
  return out;
}

// White space wherever the page trims text or counts separators: exactly these code points.
export function isWhiteSpace(code) {
  return (
    (code >= 0x09 && code <= 0x0d) ||
    code === 0x20 ||
    code === 0xa0 ||
    code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200a) ||
    code === 0x2028 ||
    code === 0x2029 ||
    code === 0x202f ||
    code === 0x205f ||
    code === 0x3000 ||
    code === 0xfeff
  );
}

/** Removes white space (the set above) from both ends. A scan, not a regex: inputs can be large. */
export function trimWhiteSpace(text) {
  let start = 0;
  let end = text.length;
  while (start < end && isWhiteSpace(text.charCodeAt(start))) start++;
  while (end > start && isWhiteSpace(text.charCodeAt(end - 1))) end--;
  return text.slice(start, end);
}
