// Vault text too long to show in the Open panel's box (over 1 MiB): it is kept aside whole, the box
// shows a read-only summary a keyboard or screen reader user can read and clear, and "Open it"
// opens exactly the kept text. Shorter text goes into the box as before.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import sodium from 'libsodium-wrappers-sumo';
import { startHarness } from './harness.mjs';
import { HOLD, RELEASE, holdAnswers } from '../support/hold-answers.mjs';

const PHRASE = 'otter-maple-quartz-lantern';
const SECRET = 'kept aside, opened whole';
const KEEP_ASIDE = 1024 * 1024;
const LOADED = (name) => `Loaded ${name}. Now type the password.`;

let harness;
let page;
let sheet; // a real recovery sheet padded with line breaks to 1.5 MiB: still that vault

before(async () => {
  await sodium.ready;
  globalThis.sodium = sodium;
  const engine = await import('../../ui/engine/index.js');
  const vault = engine.encryptVault({
    plaintext: SECRET,
    password: PHRASE,
    mode: 'share',
    opslimit: 1,
    memlimit: engine.MIN_MEMLIMIT,
  });
  const text = engine.buildRecoverySheet(vault, engine.sheetFileName(), engine.computeEnvelopeId(vault));
  sheet = text + '\n'.repeat(1.5 * KEEP_ASIDE - text.length);
  harness = await startHarness();
  page = await harness.openPage({ setup: (p) => p.addInitScript(holdAnswers) });
  await page.click('[data-app-tab="open"]');
});
after(() => harness?.close());

const box = '#vault-decrypt-input';

/** Drops a file of `text` (or `length` copies of `unit`: too long to pass) on the drop zone. */
function dropFile(name, text) {
  return page.evaluate(
    ([name, text]) => {
      const content = typeof text === 'string' ? text : text.unit.repeat(text.length);
      const data = new DataTransfer();
      data.items.add(new File([content], name));
      document
        .getElementById('vault-decrypt-dropzone')
        .dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data }));
    },
    [name, text],
  );
}

function paste(text) {
  return page.evaluate((text) => {
    const data = new DataTransfer();
    data.setData('text/plain', text);
    const event = new ClipboardEvent('paste', { bubbles: true, cancelable: true, clipboardData: data });
    document.getElementById('vault-decrypt-input').dispatchEvent(event);
    return event.defaultPrevented;
  }, text);
}

/** The box as a user meets it: its text, whether it takes typing, and what describes it. */
const boxState = () =>
  page.evaluate(() => {
    const input = document.getElementById('vault-decrypt-input');
    const hint = document.getElementById(input.getAttribute('aria-describedby') ?? '');
    const clear = document.getElementById('vault-decrypt-clear');
    return {
      text: input.value.length > 200 ? `${input.value.length} units` : input.value,
      readOnly: input.readOnly,
      hint: hint && !hint.hidden ? hint.textContent : null,
      clear: !clear.hidden,
    };
  });

const HINT =
  'Too long to show here: "Open it" reads all of it. Press Delete in the box, or Clear, to empty it.';
const kept = (summary) => ({ text: summary, readOnly: true, hint: HINT, clear: true });
const shown = (text) => ({ text, readOnly: false, hint: null, clear: false });

async function waitForStatus(text) {
  await page.locator('#vault-decrypt-status', { hasText: text }).waitFor();
}

async function openIt() {
  await page.fill('#vault-decrypt-password', PHRASE);
  await page.click('#vault-decrypt-submit');
  await page.locator('#vault-decrypt-status:not(.app-status-info)').waitFor();
  return {
    status: await page.textContent('#vault-decrypt-status'),
    message: await page.textContent('#vault-decrypt-result-text'),
  };
}

test('a file just over 1 MiB is kept aside and opens; one of 1 MiB goes into the box', async () => {
  // [name, size in bytes, what the box then shows]
  const cases = [
    ['at.txt', KEEP_ASIDE, shown(`${KEEP_ASIDE} units`)],
    ['over.txt', KEEP_ASIDE + 1, kept('over.txt, 1.0 MiB, loaded')],
    // Counted in UTF-8 bytes: fewer characters than the threshold, more bytes.
    ['wide.txt', { unit: '\u00e9', length: KEEP_ASIDE / 2 + 1 }, kept('wide.txt, 1.0 MiB, loaded')],
  ];
  for (const [name, size, state] of cases) {
    await dropFile(name, typeof size === 'number' ? { unit: ' ', length: size } : size);
    await waitForStatus(LOADED(name));
    assert.deepEqual(await boxState(), state, name);
  }

  await dropFile('big-sheet.txt', sheet);
  await waitForStatus(LOADED('big-sheet.txt'));
  assert.deepEqual(await boxState(), kept('big-sheet.txt, 1.5 MiB, loaded'));
  assert.deepEqual(await openIt(), { status: 'Decrypted successfully', message: SECRET });
  // The box still holds the kept text: the summary stays, and it opens again.
  assert.deepEqual(await boxState(), kept('big-sheet.txt, 1.5 MiB, loaded'));
  assert.equal((await openIt()).message, SECRET);
});

test('Delete, Backspace, typing and Clear empty the kept box and take the stale result away', async () => {
  // [how the user edits the box, what the box holds then]
  const edits = [
    [() => page.press(box, 'Delete'), ''],
    [() => page.press(box, 'Backspace'), ''],
    [() => page.press(box, 'x'), 'x'],
    [() => page.click('#vault-decrypt-clear'), ''],
  ];
  for (const [edit, after] of edits) {
    await dropFile('big-sheet.txt', sheet);
    await waitForStatus(LOADED('big-sheet.txt'));
    assert.equal((await openIt()).status, 'Decrypted successfully');
    await page.focus(box);
    await edit();
    assert.deepEqual(await boxState(), shown(after));
    assert.equal(await page.isVisible('#vault-decrypt-result'), false, 'the stale result goes');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'vault-decrypt-input');
  }
  // Emptied, the box is required again: "Open it" does not open the text that was kept.
  await page.fill('#vault-decrypt-password', PHRASE);
  await page.fill(box, '');
  await page.click('#vault-decrypt-submit');
  assert.equal(
    await page.evaluate(() => document.getElementById('vault-decrypt-input').validity.valueMissing),
    true,
  );
  assert.equal(await page.isVisible('#vault-decrypt-result'), false);
});

test('a paste over 1 MiB is kept aside and opens; a short paste replaces kept text', async () => {
  await page.fill(box, '');
  await page.evaluate(() => document.getElementById('vault-decrypt-status').replaceChildren());
  assert.equal(await paste(sheet), true);
  await waitForStatus(LOADED('the pasted text'));
  assert.deepEqual(await boxState(), kept('Pasted text, 1.5 MiB, loaded'));
  assert.deepEqual(await openIt(), { status: 'Decrypted successfully', message: SECRET });

  // A paste over kept text replaces the whole of it.
  assert.equal(await paste('ZMT-VAULT-V2.short'), true);
  assert.deepEqual(await boxState(), shown('ZMT-VAULT-V2.short'));
  assert.equal(await page.isVisible('#vault-decrypt-result'), false, 'the stale result goes');

  // A paste into text already in the box counts the whole: together over 1 MiB, kept aside.
  await page.fill(box, sheet.slice(0, 1000));
  await page.evaluate(() => document.getElementById('vault-decrypt-input').setSelectionRange(1000, 1000));
  assert.equal(await paste(sheet.slice(1000)), true);
  assert.deepEqual(await boxState(), kept('Pasted text, 1.5 MiB, loaded'));
  assert.equal((await openIt()).message, SECRET);
  assert.deepEqual(page.problems, []);
});

test('a file dropped while an open runs comes in after it, under its own name, with no stale result', async () => {
  await dropFile('big-sheet.txt', sheet);
  await waitForStatus(LOADED('big-sheet.txt'));
  await page.evaluate(HOLD);
  await page.fill('#vault-decrypt-password', PHRASE);
  await page.click('#vault-decrypt-submit');
  await page.waitForFunction(() => window.__answers.queue.length > 0);
  // The open has its answer but has not shown it; a new file arrives meanwhile.
  await dropFile('next.txt', 'ZMT-VAULT-V2.next');
  assert.deepEqual(await boxState(), kept('big-sheet.txt, 1.5 MiB, loaded'), 'the box waits for the open');
  await page.evaluate(RELEASE);
  await waitForStatus(LOADED('next.txt'));
  // The open's hold let the box go as it found it; the new file then replaced it.
  assert.deepEqual(await boxState(), shown('ZMT-VAULT-V2.next'));
  assert.equal(await page.isVisible('#vault-decrypt-result'), false, 'no message shows under the new name');
});

test('a cut of the kept summary empties the box, and "Open it" then reads what the box shows', async () => {
  await dropFile('big-sheet.txt', sheet);
  await waitForStatus(LOADED('big-sheet.txt'));
  await page.focus(box);
  // The Edit menu's Cut, as the window sends it to the page.
  await page.evaluate(() => {
    document.getElementById('vault-decrypt-input').select();
    document.execCommand('cut');
  });
  assert.deepEqual(await boxState(), shown(''));
  await page.fill('#vault-decrypt-password', PHRASE);
  await page.click('#vault-decrypt-submit');
  assert.equal(
    await page.evaluate(() => document.getElementById('vault-decrypt-input').validity.valueMissing),
    true,
  );
  assert.equal(await page.isVisible('#vault-decrypt-result'), false);
});
