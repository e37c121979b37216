import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { afterEach, test } from 'node:test';

import { engine, sodium } from './support.mjs';

const { passwordStrength, generatePassphrase, PASSPHRASE_WORDS, MIN_STRENGTH_SCORE } = engine;

afterEach(() => {
  globalThis.sodium = sodium;
});

test('strength: every case of the shared table gets its score, label and hint', () => {
  const cases = JSON.parse(readFileSync(new URL('../vectors/strength.json', import.meta.url), 'utf8'));
  assert.ok(cases.length > 20);
  for (const { phrase, score, label, hint } of cases) {
    assert.deepEqual(passwordStrength(phrase), { score, label, hint }, JSON.stringify(phrase));
  }
  // A missing phrase counts as the empty one.
  assert.deepEqual(passwordStrength(undefined), passwordStrength(''));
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
