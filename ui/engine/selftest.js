// Proves the loaded crypto library and both record formats before the page enables any form:
// round trips of both versions, and refusal of a wrong phrase and of a changed ciphertext.
import { LOCK_PRESETS, SCHEMA_V1, SCHEMA_V2 } from './constants.js';
import { member } from './json.js';
import { decryptVault } from './open.js';
import { encryptVaultV1, encryptVaultV2 } from './seal.js';
import { b64urlDecode, b64urlEncode } from './text.js';

const MESSAGE = 'self-test: hello world';
const PHRASE = 'diag-unlock-words-xyz';
const WRONG_PHRASE = 'bad-unlockzz';

function opensWith(vault, password) {
  try {
    decryptVault({ vault, password });
    return true;
  } catch {
    return false;
  }
}

export function runSelfTest() {
  const { opslimit, memlimit } = LOCK_PRESETS.quick;
  const options = { plaintext: MESSAGE, password: PHRASE, mode: 'self', opslimit, memlimit };

  const v2 = encryptVaultV2({ ...options });
  if (member(v2, 'schema') !== SCHEMA_V2) throw new Error('Self-test: V2 encrypt produced wrong schema');
  if (decryptVault({ vault: v2, password: PHRASE }) !== MESSAGE) {
    throw new Error('Self-test: V2 round-trip mismatch');
  }
  if (opensWith(v2, WRONG_PHRASE)) throw new Error('Self-test: V2 wrong-phrase check failed');

  const tampered = JSON.parse(JSON.stringify(v2));
  const ciphertext = b64urlDecode(member(member(tampered, 'content'), 'ciphertext'));
  ciphertext[0] ^= 0x01;
  tampered.content.ciphertext = b64urlEncode(ciphertext);
  if (opensWith(tampered, PHRASE)) throw new Error('Self-test: V2 tamper check failed');

  const v1 = encryptVaultV1({ ...options });
  if (member(v1, 'schema') !== SCHEMA_V1) throw new Error('Self-test: V1 encrypt produced wrong schema');
  if (decryptVault({ vault: v1, password: PHRASE }) !== MESSAGE) {
    throw new Error('Self-test: V1 legacy round-trip mismatch');
  }
}
