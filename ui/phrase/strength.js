// A quick strength estimate of a phrase (0 to 7) from length, character variety, separators and
// two obvious weaknesses. It gates sealing; it is not a dictionary search.
import { MESSAGES } from '../engine/messages.js';
import { isWhiteSpace } from '../engine/text.js';

export const MIN_STRENGTH_SCORE = 3;
/** The lowest score whose verdict is "strong". */
export const STRONG_SCORE = 5;
export const MAX_SCORE = 7;

const WEAK_BEGINNINGS = ['password', 'qwerty', '123', 'letmein', 'admin', 'secret', 'welcome'];

const VERDICTS = [
  [MESSAGES.strengthTooWeak, MESSAGES.strengthTooWeakHint],
  [MESSAGES.strengthTooWeak, MESSAGES.strengthTooWeakHint],
  [MESSAGES.strengthWeak, MESSAGES.strengthWeakHint],
  [MESSAGES.strengthOkay, MESSAGES.strengthOkayHint],
  [MESSAGES.strengthOkay, MESSAGES.strengthOkayHint],
  [MESSAGES.strengthStrong, MESSAGES.strengthStrongHint],
  [MESSAGES.strengthStrong, MESSAGES.strengthStrongHint],
  [MESSAGES.strengthVeryStrong, MESSAGES.strengthVeryStrongHint],
];

function isSeparator(code) {
  return code === 0x2d || code === 0x5f || code === 0x2e || isWhiteSpace(code);
}

// Line breaks do not count towards a triple repeat.
function isLineBreak(code) {
  return code === 0x0a || code === 0x0d || code === 0x2028 || code === 0x2029;
}

function asciiLower(code) {
  return code >= 0x41 && code <= 0x5a ? code + 0x20 : code;
}

function hasWeakBeginning(phrase) {
  return WEAK_BEGINNINGS.some((word) => {
    if (phrase.length < word.length) return false;
    for (let i = 0; i < word.length; i++) {
      if (asciiLower(phrase.charCodeAt(i)) !== word.charCodeAt(i)) return false;
    }
    return true;
  });
}

function measure(phrase) {
  let lower = false;
  let upper = false;
  let digit = false;
  let other = false;
  let separatorRuns = 0;
  let inRun = false;
  let tripleRepeat = false;
  for (let i = 0; i < phrase.length; i++) {
    const c = phrase.charCodeAt(i);
    if (c >= 0x61 && c <= 0x7a) lower = true;
    else if (c >= 0x41 && c <= 0x5a) upper = true;
    else if (c >= 0x30 && c <= 0x39) digit = true;
    else other = true;
    const separator = isSeparator(c);
    if (separator && !inRun) separatorRuns++;
    inRun = separator;
    if (i >= 2 && !isLineBreak(c) && phrase.charCodeAt(i - 1) === c && phrase.charCodeAt(i - 2) === c) {
      tripleRepeat = true;
    }
  }
  const classes = [lower, upper, digit, other].filter(Boolean).length;
  return { classes, separatorRuns, tripleRepeat };
}

export function passwordStrength(phrase) {
  if (typeof phrase !== 'string' || phrase === '') {
    return { score: 0, label: MESSAGES.strengthEmpty, hint: MESSAGES.strengthEmptyHint };
  }
  const length = phrase.length; // UTF-16 code units
  const { classes, separatorRuns, tripleRepeat } = measure(phrase);

  let score = [8, 12, 16, 24].filter((threshold) => length >= threshold).length;
  score += Math.min(classes, 2);
  if (separatorRuns >= 3) score++;
  if (separatorRuns >= 4) score++;
  if (tripleRepeat) score -= 2;
  if (hasWeakBeginning(phrase)) score -= 4;
  if (length < 8 && score > 1) score = 1;
  if (length < 12 && separatorRuns === 0 && score > 2) score = 2;
  score = Math.min(Math.max(score, 0), MAX_SCORE);

  const [label, hint] = VERDICTS[score];
  return { score, label, hint };
}
