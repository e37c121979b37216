// The manual pages as `man -l` renders them: every word a reader sees must be a word of the
// source. A font macro given one argument too many (".BR -q ). A phrase ...") alternates fonts
// word by word and runs the words of the sentence together, which no other check notices.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const docs = (name) => fileURLToPath(new URL(`../../docs/${name}`, import.meta.url));

// The template's placeholders, as the build fills them in.
const filled = (source) =>
  source
    .replaceAll('@DOVRO_RELEASE_DATE@', '2026-01-01')
    .replaceAll('@PROJECT_VERSION@', '1.0.0')
    .replaceAll('@CMAKE_INSTALL_FULL_DATADIR@', '/usr/share')
    .replaceAll('@CMAKE_INSTALL_FULL_DOCDIR@', '/usr/share/doc/dovro');

function render(source) {
  const dir = mkdtempSync(join(tmpdir(), 'dovro-man-'));
  try {
    const page = join(dir, 'page.1');
    writeFileSync(page, source);
    // Wide lines and no terminal: plain text, few line breaks; a word hyphenated at a line's end
    // is joined again below.
    const run = spawnSync('man', ['-l', page], {
      encoding: 'utf8',
      env: { ...process.env, MANWIDTH: '200', MANPAGER: 'cat', PAGER: 'cat', LC_ALL: 'C.UTF-8' },
    });
    assert.equal(run.status, 0, run.stderr);
    // groff's warnings (an unknown macro, a bad escape) are faults of the page too.
    assert.equal(run.stderr, '', 'man -l printed warnings');
    return run.stdout.replace(/[\u2010-](\n\s*)/g, (whole, gap) => (/\n/.test(gap) ? '' : whole));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The words of the source: request names, font changes and special characters are not text.
function sourceWords(source) {
  const text = source
    .split('\n')
    .map((line) => (line.startsWith('.') ? line.replace(/^\.\S+/, ' ') : line))
    .join('\n')
    .replace(/\\f(\(..|\[[^\]]*\]|.)/g, ' ')
    .replace(/\\\(../g, ' ')
    .replace(/\\[-&e ]/g, ' ');
  return new Set(text.match(/[A-Za-z]+/g));
}

export function joinedWords(source, rendered) {
  const known = sourceWords(source);
  return [...new Set(rendered.match(/[A-Za-z]+/g))].filter((word) => !known.has(word));
}

test('a font macro with one argument too many is caught', () => {
  const source =
    '.TH T 1 2026 t "User Commands"\n.SH NAME\nt \\- test\n.SH DESCRIPTION\nWrites its ID (not with\n.BR \\-q ). A phrase is asked.\n';
  assert.deepEqual(joinedWords(source, render(source)), ['Aphraseisasked']);
});

for (const name of ['dovro-cli.1', 'dovro.1.in']) {
  test(`${name} renders with every word apart`, () => {
    const source = filled(readFileSync(docs(name), 'utf8'));
    const rendered = render(source);
    assert.ok(rendered.includes('SYNOPSIS'), rendered.slice(0, 400));
    assert.deepEqual(joinedWords(source, rendered), []);
  });
}
