// The vault engine and phrase tools: the one module entry that the page and tools import.
export * from './constants.js';
export { SITE_HOST } from './config.js';
export { utf8, fromUtf8, b64urlEncode, b64urlDecode, trimWhiteSpace, isWhiteSpace } from './text.js';
export { canonicalJSON, fileForm, member, renderValue } from './json.js';
export { buildAADV1, buildAADV2 } from './aad.js';
export {
  validateCommonVaultFields,
  enforceKdfCaps,
  validateVaultSchemaV1,
  validateVaultSchemaV2,
  validateVaultSchema,
} from './validate.js';
export { encryptVault, encryptVaultV1, encryptVaultV2 } from './seal.js';
export { decryptVault, decryptVaultV1, decryptVaultV2 } from './open.js';
export {
  vaultToText,
  computeEnvelopeId,
  fileStamp,
  vaultFileName,
  recoverySheetFileName,
  sheetFileName,
  buildRecoverySheet,
  parseVaultInput,
} from './textforms.js';
export { lineCheck, paperLines, paperBlockText, groupedEnvelopeId, readPaper } from './paper.js';
export { MESSAGES, messageOf } from './messages.js';
export { runSelfTest } from './selftest.js';
export { libraryReady, randomBytes } from './sodium.js';
export { passwordStrength, MAX_SCORE, MIN_STRENGTH_SCORE, STRONG_SCORE } from '../phrase/strength.js';
export { generatePassphrase } from '../phrase/generator.js';
export { PASSPHRASE_WORDS } from '../phrase/words.js';
