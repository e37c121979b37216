// Runs the built dovro-cli (DOVRO_CLI_BINARY, or the release build) beside the real engine.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

export { engine, FAST } from '../engine/support.mjs';

export const CLI =
  process.env.DOVRO_CLI_BINARY ??
  fileURLToPath(new URL('../../build/release/src/dovro-cli', import.meta.url));
if (!existsSync(CLI)) {
  throw new Error(`dovro-cli not built at ${CLI} (cmake --build build/release --target dovro-cli)`);
}

/** A folder for one test file's scratch files, removed when the process ends. */
export function scratch() {
  const dir = mkdtempSync(join(tmpdir(), 'dovro-cli-test-'));
  process.on('exit', () => rmSync(dir, { recursive: true, force: true }));
  let n = 0;
  return {
    dir,
    /** Writes `content` to a new file and returns its path. */
    file(content, name = `f${n++}`) {
      const path = join(dir, name);
      writeFileSync(path, content);
      return path;
    },
    path(name) {
      return join(dir, name);
    },
  };
}

/**
 * Runs the CLI. `phrase` (a string) goes through --phrase-file; `input` to standard input; `env`
 * adds to the environment.
 * Returns { status, stdout (Buffer), stderr (string), error: the message after "dovro-cli: " }.
 */
export function cli(args, { phrase, input, files, env } = {}) {
  const all = [...args];
  if (phrase !== undefined) all.splice(1, 0, '--phrase-file', files.file(phrase));
  const run = spawnSync(CLI, all, {
    input: input ?? '',
    maxBuffer: 64 * 1024 * 1024,
    env: env ? { ...process.env, ...env } : process.env,
  });
  const stderr = run.stderr.toString('utf8');
  const first = stderr.split('\n').find((line) => line.startsWith('dovro-cli: '));
  return {
    status: run.status,
    stdout: run.stdout,
    stderr,
    error: first?.slice('dovro-cli: '.length) ?? null,
  };
}

/** The texts after which opening reports a vault that would not open (exit status 1). */
export const NOT_OPENED = new Set([
  'Could not decrypt: wrong phrase or tampered vault',
  'Could not decrypt: vault content was tampered with',
  'Decrypted bytes are not valid UTF-8 (vault may be corrupted)',
]);

const FORMS = 'a vault file, a recovery sheet or a single-line vault text';
const SHEET_BEGIN = '----- BEGIN VASKEL VAULT -----';
const SHEET_END = '----- END VASKEL VAULT -----';
const MEMBERS =
  'kdf\\.salt|wrap\\.nonce|wrap\\.wrapped_key|content\\.nonce|content\\.ciphertext|aead\\.nonce|aead\\.ciphertext';
/** How the CLI says that a member of a vault is not valid base64url. */
export const DAMAGED_BASE64 = new RegExp(
  `^the vault is damaged: its [a-z ]+ \\((${MEMBERS})\\) is not valid base64url$`,
);

/**
 * The CLI's words for an opening failure the engine words for the window or for its decoder: a
 * string to equal, or a pattern (the engine does not say which member failed to decode). Every
 * other text is the engine's own.
 */
export function cliWords(engineError, input = '') {
  // A sheet without its end marker: the CLI names the missing line.
  const cutShort = input.includes(SHEET_BEGIN) && !input.includes(SHEET_END);
  const missingEnd = `its "${SHEET_END}" line is missing`;
  if (engineError === 'Paste a vault first') return `the input is empty: expected ${FORMS}`;
  if (engineError.startsWith('Could not parse vault. Drop ')) {
    if (cutShort) {
      return `the input is not a vault: it holds a recovery sheet's "${SHEET_BEGIN}" line, but ${missingEnd}; copy the sheet down to that line`;
    }
    return `the input is not a vault: expected ${FORMS}`;
  }
  if (cutShort && engineError.startsWith('Recovery sheet found but')) {
    return `${engineError}; ${missingEnd}, so the sheet may be cut short`;
  }
  if (engineError.startsWith('invalid base64url input: ')) return DAMAGED_BASE64;
  if (engineError === 'Type the phrase') return 'the phrase is empty';
  return engineError;
}
