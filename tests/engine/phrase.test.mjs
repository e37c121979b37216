import assert from 'node:assert/strict';
import { afterEach, test } from 'node:test';

import { engine, sodium } from './support.mjs';

const { passwordStrength, generatePassphrase, PASSPHRASE_WORDS, MIN_STRENGTH_SCORE } = engine;

afterEach(() => {
  globalThis.sodium = sodium;
});

test('strength scores follow the rules', () => {
  const emoji = ['\u{1F600}', '\u{1F601}', '\u{1F602}', '\u{1F603}'];
  const cases = [
    ['abcdefg', 1],
    ['abcdefgh', 2],
    ['aB3dEf9h', 2],
    ['abcdefghijk', 2],
    ['abcdefghijkl', 3],
    ['abcde-fghij', 3],
    ['abcd efgh ijkl mnop', 6],
    ['abcd efgh ijkl mnop qrst', 7],
    ['Password12345', 0],
    ['QWERTYuiop123', 0],
    ['123abcdefGHIJ', 0],
    ['WELCOMEhome99', 0],
    ['abcdefghizzz', 1],
    ['abcd   efgh', 1],
    ['abcd\n\n\nefghijkl', 4],
    ['-abcd-efgh-ijkl', 5],
    [emoji.join(''), 2],
    ['\u{1F600}'.repeat(3) + 'abcdefghij', 5],
    ['x', 1],
    ['!!!', 0],
    ['\u017Fecret-words-here', 5],
  ];
  for (const [phrase, score] of cases) {
    assert.equal(passwordStrength(phrase).score, score, JSON.stringify(phrase));
  }
});

test('labels and hints by score; the empty phrase has its own', () => {
  assert.deepEqual(passwordStrength(''), { score: 0, label: '(empty)', hint: 'Type a phrase' });
  assert.deepEqual(passwordStrength(undefined), { score: 0, label: '(empty)', hint: 'Type a phrase' });
  const verdicts = [
    [
      'Password12345',
      'too weak',
      'A single word is crackable in hours. Use 4+ random words or the generator below.',
    ],
    ['abcdefgh', 'weak', 'Still guessable offline. Try 4+ random words.'],
    ['abcdefghijkl', 'okay', 'Usable. Longer or more words would be safer.'],
    ['-abcd-efgh-ijkl', 'strong', 'Good. Hard to guess.'],
    ['abcd efgh ijkl mnop qrst', 'very strong', 'Excellent. This is very hard to crack.'],
  ];
  for (const [phrase, label, hint] of verdicts) {
    const result = passwordStrength(phrase);
    assert.equal(result.label, label);
    assert.equal(result.hint, hint);
  }
  assert.equal(MIN_STRENGTH_SCORE, 3);
});

test('the word list: 180 distinct short words, a to e, no triple letters', () => {
  assert.equal(PASSPHRASE_WORDS.length, 180);
  assert.equal(new Set(PASSPHRASE_WORDS).size, 180);
  const byLength = [3, 4, 5].map((n) => PASSPHRASE_WORDS.filter((w) => w.length === n).length);
  assert.deepEqual(byLength, [43, 98, 39]);
  assert.deepEqual([...PASSPHRASE_WORDS].sort(), [...PASSPHRASE_WORDS]);
  for (const w of PASSPHRASE_WORDS) assert.match(w, /^[a-e][a-z]{2,4}$/);
  assert.ok(!PASSPHRASE_WORDS.some((w) => /(.)\1\1/.test(w)));
  assert.deepEqual([PASSPHRASE_WORDS[0], PASSPHRASE_WORDS[179]], ['able', 'elm']);
});

test('generated phrases: four list words and two digits, always very strong', () => {
  const words = new Set(PASSPHRASE_WORDS);
  const seen = new Map();
  const digits = new Set();
  for (let i = 0; i < 3000; i++) {
    const phrase = generatePassphrase();
    const parts = phrase.split('-');
    assert.equal(parts.length, 5);
    parts.slice(0, 4).forEach((w) => {
      assert.ok(words.has(w), w);
      seen.set(w, (seen.get(w) ?? 0) + 1);
    });
    assert.match(parts[4], /^\d\d$/);
    digits.add(parts[4][0]).add(parts[4][1]);
    assert.ok(phrase.length >= 18 && phrase.length <= 26);
    assert.equal(passwordStrength(phrase).score, 7, phrase);
  }
  // 12000 draws over 180 words: every word shows up, none wildly over- or under-drawn.
  assert.equal(seen.size, 180);
  for (const count of seen.values()) assert.ok(count > 20 && count < 150, String(count));
  assert.equal(digits.size, 10);
});

test('the generator draws with randombytes_uniform: index bounds and a leading zero', () => {
  const draws = [];
  globalThis.sodium = {
    ...sodium,
    randombytes_uniform(n) {
      draws.push(n);
      return n === 180 ? [0, 179, 5, 179][draws.length - 1] : 0;
    },
  };
  assert.equal(generatePassphrase(), 'able-elm-aim-elm-00');
  assert.deepEqual(draws, [180, 180, 180, 180, 10, 10]);
});
