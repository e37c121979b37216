// The page reads a vault file's bytes by the same rule as the shell and dovro-cli: one table,
// which the native unit tests hold src/core/vault_text.cc to.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import table from '../vectors/file-text.json' with { type: 'json' };
import { decodeVaultFile } from '../../ui/files/vault-file.js';

test('a file is text as UTF-8, with or without its mark, or as UTF-16 after its mark', () => {
  assert.ok(table.cases.length > 0);
  for (const { label, bytes, text } of table.cases) {
    const decoded = decodeVaultFile(new Uint8Array(Buffer.from(bytes, 'hex')));
    assert.equal(decoded, text === null ? null : Buffer.from(text, 'hex').toString('utf8'), label);
  }
});
