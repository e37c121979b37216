// The failure summary at the end of scripts/test.sh, read from real outputs of node's runner and of
// ctest over GoogleTest (tests/tools/fixtures/, made by failing tests on purpose).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';

import { failureLines } from '../../tools/test/failures.mjs';

const fixture = (name) => fs.readFileSync(new URL(`fixtures/${name}`, import.meta.url), 'utf8');

test('node TAP: each failed test with its groups, file and first line, not its failed parents', () => {
  assert.deepEqual(failureLines('page', fixture('node-tap.txt')), [
    'page: group > inner fails (x.test.mjs:4): Expected values to be strictly equal: 1 !== 2',
    'page: group > inner message (x.test.mjs:6): the badge said Ready',
    'page: top throws (x.test.mjs:8): boom',
    'page: nested > child (x.test.mjs:9): Expected values to be strictly deep-equal: + actual - expected',
  ]);
});

test('ctest over GoogleTest: the failed assertion with its values, and a test that crashed', () => {
  assert.deepEqual(failureLines('native', fixture('ctest.txt')), [
    'native: FooTest.Equal (foo_test.cc:3): Expected equality of these values: a Which is: 1 2 the count',
    'native: FooTest.Crash: Subprocess aborted Exception',
  ]);
});

test('sanitizer reports, compiler errors, a cap on the count, and the last lines otherwise', () => {
  const tsan = [
    '[ RUN      ] PoolTest.Drains',
    'WARNING: ThreadSanitizer: data race (pid=12)',
    '[  FAILED  ] PoolTest.Drains (3 ms)',
  ].join('\n');
  assert.deepEqual(failureLines('commands', tsan), [
    'commands: PoolTest.Drains: ThreadSanitizer: data race (pid=12)',
  ]);
  const tidy = Array.from(
    { length: 12 },
    (_, i) => `/w/src/core/a.cc:${i + 1}:5: error: use std::size [modernize-x,-warnings-as-errors]`,
  ).join('\n');
  const lines = failureLines('tidy', tidy);
  assert.equal(lines.length, 11);
  assert.equal(lines[0], 'tidy: (a.cc:1): use std::size [modernize-x,-warnings-as-errors]');
  assert.equal(lines[10], 'tidy: ... and 2 more');
  const coloured =
    '\x1b[1m/w/src/core/b.cc:7:3: \x1b[0m\x1b[0;1;31merror: \x1b[0m\x1b[1muse emplace_back [modernize-use-emplace]\x1b[0m';
  assert.deepEqual(failureLines('tidy', coloured), [
    'tidy: (b.cc:7): use emplace_back [modernize-use-emplace]',
  ]);
  assert.deepEqual(failureLines('package', '=== suite: package\nlintian: E: bad\n\nno package made\n'), [
    'package: lintian: E: bad',
    'package: no package made',
  ]);
});
