// Reading the frozen vectors, shared by the generator, the engine suite and the CLI suite.
import { readFileSync } from 'node:fs';

import { atFixedTime } from './fixed-time.mjs';

export const VECTORS_DIR = new URL('./', import.meta.url);

export function loadSealed() {
  return JSON.parse(readFileSync(new URL('sealed.json', VECTORS_DIR), 'utf8'));
}

/** The printed block's vectors: check codes, block layouts, and opening cases of paper read back. */
export function loadPaper() {
  return JSON.parse(readFileSync(new URL('paper.json', VECTORS_DIR), 'utf8'));
}

export function loadOpenCases() {
  return [...JSON.parse(readFileSync(new URL('open.json', VECTORS_DIR), 'utf8')), ...loadPaper().open];
}

/** The exact input text of an opening case (a file of the vector set, or the inline text). */
export function inputOf(c) {
  if (c.input_file !== undefined) return readFileSync(new URL(c.input_file, VECTORS_DIR), 'utf8');
  let input = c.input;
  // Long runs are stored as a token and a count to keep the file small.
  for (const [token, [ch, count]] of Object.entries(c.expand ?? {})) {
    input = input.replace(token, ch.repeat(count));
  }
  return input;
}

const fromHex = (h) => Uint8Array.from(Buffer.from(h, 'hex'));

/** Seals a vector's fixed inputs with `engine` at the vector's fixed time. */
export function sealWith(engine, inputs, version) {
  const options = {
    plaintext: inputs.plaintext,
    password: inputs.password,
    mode: inputs.mode,
    opslimit: inputs.opslimit,
    memlimit: inputs.memlimit,
    salt: fromHex(inputs.salt),
  };
  return atFixedTime(inputs.created_at, () =>
    version === 1
      ? engine.encryptVaultV1({ ...options, nonce: fromHex(inputs.nonce) })
      : engine.encryptVaultV2({
          ...options,
          wrapNonce: fromHex(inputs.wrap_nonce),
          contentNonce: fromHex(inputs.content_nonce),
          vaultKey: fromHex(inputs.vault_key),
        }),
  );
}

export function loadRefusals() {
  return JSON.parse(readFileSync(new URL('refusals.json', VECTORS_DIR), 'utf8'));
}

/** Seals a refusal case's inputs with `engine`; byte fields it does not give are drawn. */
export function sealRefused(engine, inputs, version) {
  const bytesOf = (h) => (h === undefined ? undefined : fromHex(h));
  const [unit, count] = inputs.plaintext_repeat ?? [inputs.plaintext, 1];
  const options = {
    plaintext: unit.repeat(count),
    password: inputs.password,
    mode: inputs.mode,
    opslimit: inputs.opslimit,
    memlimit: inputs.memlimit,
    salt: bytesOf(inputs.salt),
  };
  if (version === 1) return engine.encryptVaultV1({ ...options, nonce: bytesOf(inputs.nonce) });
  return engine.encryptVaultV2({
    ...options,
    wrapNonce: bytesOf(inputs.wrap_nonce),
    contentNonce: bytesOf(inputs.content_nonce),
    vaultKey: bytesOf(inputs.vault_key),
  });
}
