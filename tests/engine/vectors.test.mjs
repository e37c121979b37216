// The frozen vectors: sealing with their fixed inputs must reproduce every stored form byte for
// byte, and every opening case must give its stored message or its exact error. The vectors are
// never regenerated here; a mismatch means the format changed.
// Real-preset vectors cost seconds each: their sealing, and the opening of more than one of their
// forms, run only with DOVRO_SLOW_VECTORS=1 (one opening always runs and proves the derivation).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import {
  inputOf,
  loadOpenCases,
  loadPaper,
  loadRefusals,
  loadSealed,
  sealRefused,
  sealWith,
  VECTORS_DIR,
} from '../vectors/vectors.mjs';
import { engine } from './support.mjs';

const slow = process.env.DOVRO_SLOW_VECTORS === '1';
const stored = (name) => readFileSync(new URL(`sealed/${name}`, VECTORS_DIR), 'utf8');

test('sealing with the fixed inputs reproduces every stored form', () => {
  for (const v of loadSealed()) {
    if (v.slow && !slow) continue;
    const record = sealWith(engine, v.inputs, v.version);
    const id = engine.computeEnvelopeId(record);
    assert.equal(engine.fileForm(record), stored(v.files.file), v.name);
    assert.equal(engine.vaultToText(record), stored(v.files.line), v.name);
    assert.equal(engine.buildRecoverySheet(record, v.sheet_file_name, id), stored(v.files.sheet), v.name);
    assert.equal(id, v.envelope_id, v.name);
    assert.equal(engine.sheetFileName(new Date(v.inputs.created_at)), v.sheet_file_name);
  }
});

function open(c, opened) {
  const vault = engine.parseVaultInput(inputOf(c));
  // A slow vector's three forms hold one record: derive once, unless the slow arm runs.
  const key = c.slow && !slow ? engine.canonicalJSON(vault) + '\0' + c.phrase : null;
  if (key !== null && opened.has(key)) return opened.get(key);
  const message = engine.decryptVault({ vault, password: c.phrase });
  if (key !== null) opened.set(key, message);
  return message;
}

test('every opening case gives its stored message or its exact error', () => {
  const opened = new Map();
  for (const c of loadOpenCases()) {
    let got;
    try {
      got = { message: open(c, opened) };
    } catch (err) {
      got = { error: err.message };
    }
    const want = 'message' in c ? { message: c.message } : { error: c.error };
    assert.deepEqual(got, want, c.name);
  }
});

test('the printed block of each record and the check code of each line are the stored ones', () => {
  const paper = loadPaper();
  for (const c of paper.checks) assert.equal(engine.lineCheck(c.number, c.text), c.check, c.text);
  for (const b of paper.blocks) {
    const record = JSON.parse(readFileSync(new URL(b.record_file, VECTORS_DIR), 'utf8'));
    const block = readFileSync(new URL(b.block_file, VECTORS_DIR), 'utf8');
    assert.equal(engine.paperBlockText(record, engine.computeEnvelopeId(record)), block, b.block_file);
  }
});

// Texts holding lone surrogates are stored as JSON texts: the JSON files' own reader keeps them.
test('lone surrogates seal as U+FFFD, open with any phrase that encodes alike, score as code units', () => {
  const { seal, strength } = JSON.parse(stored('../surrogates.json'));
  for (const v of seal) {
    const { plaintext_json: message, password_json: phrase, ...rest } = v.inputs;
    const inputs = { ...rest, plaintext: JSON.parse(message), password: JSON.parse(phrase) };
    const record = sealWith(engine, inputs, v.version);
    const id = engine.computeEnvelopeId(record);
    assert.equal(engine.fileForm(record), stored(v.files.file), v.name);
    assert.equal(engine.vaultToText(record), stored(v.files.line), v.name);
    assert.equal(engine.buildRecoverySheet(record, v.sheet_file_name, id), stored(v.files.sheet), v.name);
    assert.equal(id, v.envelope_id, v.name);
    for (const other of v.opens_with_json) {
      assert.equal(engine.decryptVault({ vault: record, password: JSON.parse(other) }), v.opens_to, v.name);
    }
  }
  for (const { phrase_json: phrase, ...want } of strength) {
    assert.deepEqual(engine.passwordStrength(JSON.parse(phrase)), want, phrase);
  }
});

test("sealing refuses each refusal case with its exact error, and the gate is the Lock panel's", () => {
  const { gate, cases } = loadRefusals();
  for (const c of cases) {
    assert.throws(() => sealRefused(engine, c.inputs, c.version), { message: c.error }, c.name);
  }
  assert.equal(engine.MIN_STRENGTH_SCORE, gate.min_score);
  assert.equal(engine.MESSAGES.tooWeakToLock, gate.message);
});
