// A single-line vault text as chat and mail damage it: each kind of damage is named, and the
// repair offered is the text that opens; a text cut short is named but gets no repair.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { engine, seal } from './support.mjs';

const { diagnoseVaultText, describeDamage } = await import('../../ui/engine/repair.js');

test('damaged vault texts are named and repaired to the text that reads', () => {
  const line = engine.vaultToText(seal());
  const wrapped = line.match(/.{1,70}/g);
  const cases = [
    ['wrapped', wrapped.join('\n'), [`it is broken over ${wrapped.length} lines`]],
    [
      'quoted in a reply',
      `> ${wrapped.join('\n> ')}`,
      [`it is broken over ${wrapped.length} lines`, 'it is quoted as in a mail reply (">")'],
    ],
    ['in quote marks', `\u201c${line}\u201d`, ['it is in quote marks']],
    ['in a sentence', `here is the box: ${line} see you at 7`, ['it is inside other text']],
  ];
  for (const [name, text, problems] of cases) {
    const diagnosis = diagnoseVaultText(text);
    assert.deepEqual(diagnosis.problems, problems, name);
    assert.equal(diagnosis.repaired, line, name);
    assert.match(describeDamage(diagnosis), /^This looks like a vault text, but /, name);
  }
});

test('sound texts get no diagnosis and a cut text gets no repair', () => {
  const line = engine.vaultToText(seal());
  assert.equal(diagnoseVaultText(line), null);
  assert.equal(diagnoseVaultText(`\n ${line} \n`), null);
  assert.equal(diagnoseVaultText('{"schema":"VASKEL-VAULT-V2"}'), null);
  const cut = diagnoseVaultText(line.slice(0, -20));
  assert.deepEqual(cut.problems, ['it looks cut short or changed: the whole text is needed']);
  assert.equal(cut.repaired, null);
});
