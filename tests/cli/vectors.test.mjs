// Every frozen vector opens in the CLI with the same outcome as in the engine (which the engine
// suite checks against the same files), and inspect names each sealed vector by its envelope ID.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { inputOf, loadOpenCases, loadSealed, VECTORS_DIR } from '../vectors/vectors.mjs';
import { cli, cliWords, NOT_OPENED, scratch } from './support.mjs';

const files = scratch();
const sealedPath = (name) => new URL(`sealed/${name}`, VECTORS_DIR).pathname;

// The JSON reader's words (in parentheses) are each implementation's own.
const KINDS = {
  json: /^The vault text is damaged: its content is not a complete vault record \(Invalid JSON: .*\)\. Copy the whole vault text again from where it was shared\.$/,
};

test('every opening case gives the stored message or error, with the matching exit status', () => {
  for (const c of loadOpenCases()) {
    const path =
      c.input_file !== undefined ? new URL(c.input_file, VECTORS_DIR).pathname : files.file(inputOf(c));
    const run = cli(['open', path], { phrase: c.phrase, files });
    if ('message' in c) {
      assert.equal(run.status, 0, `${c.name}: ${run.stderr}`);
      assert.equal(run.stdout.toString('utf8'), c.message, c.name);
      continue;
    }
    assert.equal(run.stdout.length, 0, `${c.name}: nothing is written for a vault that did not open`);
    const expected = cliWords(
      c.error ?? '',
      c.input_file !== undefined ? readFileSync(path, 'utf8') : inputOf(c),
    );
    if (c.wording in KINDS) assert.match(run.error ?? '', KINDS[c.wording], c.name);
    else if (expected instanceof RegExp) assert.match(run.error ?? '', expected, c.name);
    else assert.equal(run.error, expected, c.name);
    assert.equal(run.status, NOT_OPENED.has(c.error) ? 1 : 2, c.name);
  }
});

test('inspect shows each sealed vector as it is, without a phrase', () => {
  for (const v of loadSealed()) {
    for (const form of ['file', 'line', 'sheet']) {
      const run = cli(['inspect', sealedPath(v.files[form])]);
      assert.equal(run.status, 0, run.stderr);
      const out = run.stdout.toString('utf8');
      assert.match(out, new RegExp(`^Envelope ID: +${v.envelope_id}$`, 'm'), v.name);
      assert.match(out, new RegExp(`^Created at: +${v.inputs.created_at.replace(/\./g, '\\.')}$`, 'm'));
      assert.match(out, new RegExp(`^Format: +VASKEL-VAULT-V${v.version} \\(version ${v.version}\\)$`, 'm'));
      assert.match(out, new RegExp(`^Mode: +${v.inputs.mode} `, 'm'));
      assert.match(out, new RegExp(`^Key derivation: +argon2id, ${v.inputs.opslimit} pass(es)?, `, 'm'));
      assert.equal(run.stderr, '', 'no warning at ordinary costs');
    }
  }
});
