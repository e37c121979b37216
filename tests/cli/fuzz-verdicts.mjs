#!/usr/bin/env node
// Compares the CLI's verdict with the engine's on every input of a fuzzing corpus:
//   node tests/cli/fuzz-verdicts.mjs CORPUS_DIR [MORE_DIRS...]
// A verdict is the opened message, or the failure's exact text as the CLI words it (where the text carries the words
// of each implementation's own JSON reader, only that kind). Exits 1 on any
// difference, listing the inputs. Inputs whose record asks for more than a small derivation are
// skipped, so the comparison stays quick.
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { CLI, cliWords, DAMAGED_BASE64, engine } from './support.mjs';
import { decodeVaultFile } from '../../ui/files/vault-file.js';

const PHRASE = 'correct horse battery staple'; // the phrase of the seed vectors
const MAX_WORK = 2 * 8388608; // passes times bytes: at most two passes over 8 MiB
const MAX_INPUTS = 3000;

// A text-form payload that is not JSON carries the reader's own words in parentheses.
const DAMAGED_JSON =
  /^The vault text is damaged: its content is not a complete vault record \(.*\)\. Copy the whole vault text again from where it was shared\.$/s;
const wellFormed = (text) => Buffer.from(text, 'utf8').toString('utf8');

// The engine's failure as the CLI words it; a damaged member is only compared by kind, since the
// engine's decoder does not name the member.
function worded(message, text) {
  const words = cliWords(message, text);
  return words instanceof RegExp ? { kind: 'base64' } : { error: words };
}

function engineVerdict(bytes) {
  // As the page reads a vault file.
  const text = decodeVaultFile(bytes);
  if (text === null) return { kind: 'not-utf8' };
  let value;
  try {
    value = engine.parseVaultInput(text);
  } catch (err) {
    if (DAMAGED_JSON.test(err.message)) return { kind: 'json' };
    return worded(wellFormed(err.message), text);
  }
  const kdf = value !== null && typeof value === 'object' ? value.kdf : undefined;
  if (
    kdf &&
    typeof kdf === 'object' &&
    typeof kdf.opslimit === 'number' &&
    typeof kdf.memlimit === 'number' &&
    kdf.opslimit * kdf.memlimit > MAX_WORK
  ) {
    return { skip: true };
  }
  try {
    return { message: engine.decryptVault({ vault: value, password: PHRASE }) };
  } catch (err) {
    return worded(wellFormed(err.message), text);
  }
}

function cliVerdict({ status, stdout, stderr }) {
  if (status === 0) return { message: stdout.toString('utf8') };
  if (!stderr.startsWith('dovro-cli: ')) return { crash: `status ${status}: ${stderr}` };
  const message = stderr.slice('dovro-cli: '.length).replace(/\n$/, '');
  if (/^the vault is not UTF-(8|16) text/.test(message)) return { kind: 'not-utf8' };
  if (DAMAGED_JSON.test(message)) return { kind: 'json' };
  if (DAMAGED_BASE64.test(message)) return { kind: 'base64' };
  return { error: message };
}

function runCli(path, phraseFile) {
  return new Promise((resolve) => {
    const child = spawn(CLI, ['open', '--phrase-file', phraseFile, path], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const out = [];
    let err = '';
    child.stdout.on('data', (d) => out.push(d));
    child.stderr.on('data', (d) => (err += d));
    child.on('close', (status) => resolve({ status, stdout: Buffer.concat(out), stderr: err }));
  });
}

const dirs = process.argv.slice(2);
if (dirs.length === 0) {
  console.error('usage: node tests/cli/fuzz-verdicts.mjs CORPUS_DIR [MORE_DIRS...]');
  process.exit(2);
}
const paths = dirs
  .flatMap((dir) => readdirSync(dir).map((name) => join(dir, name)))
  .filter((path) => statSync(path).isFile())
  .slice(0, MAX_INPUTS);
const work = mkdtempSync(join(tmpdir(), 'dovro-verdicts-'));
const phraseFile = join(work, 'phrase');
writeFileSync(phraseFile, PHRASE);

let compared = 0;
let skipped = 0;
const differences = [];
let next = 0;
async function worker() {
  while (next < paths.length) {
    const path = paths[next++];
    const want = engineVerdict(readFileSync(path));
    if (want.skip) {
      skipped++;
      continue;
    }
    const got = cliVerdict(await runCli(path, phraseFile));
    compared++;
    if (JSON.stringify(got) !== JSON.stringify(want)) differences.push({ path, engine: want, cli: got });
  }
}
await Promise.all([worker(), worker()]);
rmSync(work, { recursive: true, force: true });

console.log(
  `fuzz verdicts: ${compared} inputs compared with the engine, ${skipped} skipped (costly derivation), ` +
    `${differences.length} differ`,
);
for (const d of differences.slice(0, 20)) console.log(JSON.stringify(d));
process.exit(differences.length === 0 ? 0 : 1);
