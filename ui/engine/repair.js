// What went wrong with a single-line vault text that no longer reads, as chat, mail and copying
// leave it: wrapped over lines, quoted as a reply, in quote marks, inside a sentence, or cut short.
// The repair is offered, never applied by itself: the caller shows it and a button.
import { VAULT_TEXT_PREFIX_V1, VAULT_TEXT_PREFIX_V2 } from './constants.js';
import { parseVaultInput } from './textforms.js';

const B64URL_CHAR = /[A-Za-z0-9_-]/;
const QUOTES = /["'\u2018\u2019\u201c\u201d\u00ab\u00bb`]/;
// A line break, then a reply's "> " marks and spaces, before the text goes on.
const WRAP = /^(?:\r\n|[\n\r\u2028\u2029])[ \t]*(?:>[ \t]*)*/;

/**
 * @returns {null | { problems: string[], repaired: string | null }} null when the text holds no
 *   damaged single-line vault text; otherwise what is wrong and the repaired text (null when it
 *   cannot be repaired: the text was cut short or a character changed).
 */
export function diagnoseVaultText(input) {
  const text = String(input ?? '');
  const v2 = text.indexOf(VAULT_TEXT_PREFIX_V2);
  const v1 = text.indexOf(VAULT_TEXT_PREFIX_V1);
  const at = v2 >= 0 && (v1 < 0 || v2 <= v1) ? v2 : v1;
  if (at < 0) return null;
  const prefix = at === v2 ? VAULT_TEXT_PREFIX_V2 : VAULT_TEXT_PREFIX_V1;

  let body = '';
  let lines = 1;
  let quoted = false;
  let i = at + prefix.length;
  while (i < text.length) {
    if (B64URL_CHAR.test(text[i])) {
      body += text[i++];
      continue;
    }
    const wrap = WRAP.exec(text.slice(i, i + 64));
    if (wrap && B64URL_CHAR.test(text[i + wrap[0].length] ?? '')) {
      lines++;
      if (wrap[0].includes('>')) quoted = true;
      i += wrap[0].length;
      continue;
    }
    break;
  }
  let before = text.slice(0, at).trim();
  // The reply marks of the first line are quoting too, not other text.
  if (/>$/.test(before) && /(^|\n)[ \t>]*$/.test(before)) {
    quoted = true;
    before = before.replace(/[ \t>]*$/, '').trim();
  }
  const after = text.slice(i).trim();
  const problems = [];
  if (lines > 1) problems.push(`it is broken over ${lines} lines`);
  if (quoted) problems.push('it is quoted as in a mail reply (">")');
  if (QUOTES.test(before.slice(-1)) || QUOTES.test(after.slice(0, 1))) problems.push('it is in quote marks');
  if (before.replace(QUOTES, '') !== '' || after.replace(QUOTES, '') !== '') {
    problems.push('it is inside other text');
  }
  const repaired = prefix + body;
  let readable = true;
  try {
    parseVaultInput(repaired);
  } catch {
    readable = false;
  }
  if (!readable) problems.push('it looks cut short or changed: the whole text is needed');
  if (problems.length === 0) return null;
  return { problems, repaired: readable && repaired !== text.trim() ? repaired : null };
}

/** The sentence the Open panel shows for a diagnosis. */
export function describeDamage(diagnosis) {
  const list = diagnosis.problems.join('; ');
  return `This looks like a vault text, but ${list}.`;
}
