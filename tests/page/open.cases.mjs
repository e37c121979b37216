// The Open panel: the three text forms, the ways text reaches the box, and the failure statuses.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import sodium from 'libsodium-wrappers-sumo';
import { recordStatuses, shellOnly, statusLog } from './harness.mjs';

const PHRASE = 'otter-maple-quartz-lantern';
const SECRET = 'Line one <b>not bold</b> & "quoted"\nline two';

// Vaults sealed in Node with the page's own engine, at the smallest cost the format allows.
async function makeFixtures() {
  await sodium.ready;
  globalThis.sodium = sodium;
  const engine = await import('../../ui/engine/index.js');
  const cheap = { password: PHRASE, opslimit: 1, memlimit: 8 * 1024 * 1024 };
  const self = engine.encryptVault({ ...cheap, plaintext: SECRET, mode: 'self' });
  const share = engine.encryptVault({ ...cheap, plaintext: 'for you', mode: 'share' });
  const v1 = engine.encryptVaultV1({ ...cheap, plaintext: 'an old one', mode: 'self' });
  const id = engine.computeEnvelopeId(self);
  return {
    self,
    share,
    v1,
    forms: {
      'vault file': engine.fileForm(self),
      'single line': engine.vaultToText(self),
      'recovery sheet': engine.buildRecoverySheet(self, engine.sheetFileName(), id),
    },
  };
}

function meta(vault, mode) {
  return `Mode: ${mode}  |  Created: ${vault.created_at}  |  Schema: ${vault.schema} v${vault.version}`;
}

async function openVault(page, text, phrase) {
  await page.fill('#vault-decrypt-input', text);
  await page.fill('#vault-decrypt-password', phrase);
  await page.click('#vault-decrypt-submit');
  await page.waitForFunction(() => {
    const status = document.getElementById('vault-decrypt-status');
    return status.className !== 'app-status app-status-info' && status.textContent !== '';
  });
  return {
    status: await page.textContent('#vault-decrypt-status'),
    kind: await page.getAttribute('#vault-decrypt-status', 'class'),
  };
}

/** Dispatches drag events carrying the given files (name, text) or plain text on the drop zone. */
function drag(page, type, { files = [], text } = {}) {
  return page.evaluate(
    ([type, files, text]) => {
      const data = new DataTransfer();
      for (const [name, content] of files) {
        data.items.add(new File([content], name, { type: 'application/json' }));
      }
      if (text !== undefined) data.setData('text/plain', text);
      const event = new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data });
      document.getElementById('vault-decrypt-dropzone').dispatchEvent(event);
      return event.defaultPrevented;
    },
    [type, files, text],
  );
}

export function registerOpenTests(suite) {
  describe('Open panel', () => {
    let fixtures;
    let page;
    before(async () => {
      fixtures = await makeFixtures();
      page = await suite.harness.openPage();
      await page.click('[data-app-tab="open"]');
    });
    after(() => page?.context().close());

    test('each of the three forms opens the vault', async () => {
      await recordStatuses(page, 'vault-decrypt-status', 'vault-decrypt-submit');
      for (const [form, text] of Object.entries(fixtures.forms)) {
        const result = await openVault(page, text, PHRASE);
        assert.deepEqual(
          result,
          { status: 'Decrypted successfully', kind: 'app-status app-status-ok' },
          form,
        );
        // Shown literally: markup characters stay text.
        assert.equal(await page.textContent('#vault-decrypt-result-text'), SECRET, form);
        assert.equal(await page.locator('#vault-decrypt-result-text b').count(), 0, form);
        assert.equal(
          await page.textContent('#vault-decrypt-result-meta'),
          meta(fixtures.self, 'your own note'),
          form,
        );
        assert.equal(await page.inputValue('#vault-decrypt-password'), '', `${form}: phrase emptied`);
        assert.equal(await page.inputValue('#vault-decrypt-input'), text, `${form}: vault text kept`);
        assert.equal(await page.isEnabled('#vault-decrypt-submit'), true, form);
      }
      const log = await statusLog(page);
      assert.deepEqual(log.slice(0, 2), [
        { text: 'Decrypting...', className: 'app-status app-status-info', submitDisabled: true },
        { text: 'Decrypted successfully', className: 'app-status app-status-ok', submitDisabled: false },
      ]);
    });

    test('the meta line names a shared vault and a version 1 vault', async () => {
      const engineForm = (v) => JSON.stringify(v, null, 2);
      await openVault(page, engineForm(fixtures.share), PHRASE);
      assert.equal(await page.textContent('#vault-decrypt-result-text'), 'for you');
      assert.equal(
        await page.textContent('#vault-decrypt-result-meta'),
        meta(fixtures.share, 'shared with you'),
      );
      await openVault(page, engineForm(fixtures.v1), PHRASE);
      assert.equal(await page.textContent('#vault-decrypt-result-text'), 'an old one');
      assert.equal(await page.textContent('#vault-decrypt-result-meta'), meta(fixtures.v1, 'your own note'));
      assert.match(await page.textContent('#vault-decrypt-result-meta'), /Schema: VASKEL-VAULT-V1 v/);
    });

    const failures = [
      [
        'a wrong phrase',
        () => fixtures.forms['vault file'],
        'not the phrase',
        'Could not decrypt: wrong phrase or tampered vault',
      ],
      ['a box of white space', () => '  \n\t \n', PHRASE, 'Paste a vault first'],
      [
        'garbage',
        () => 'hello there',
        PHRASE,
        'Could not parse vault. Drop the .vault.json file or the recovery sheet .txt file.',
      ],
      [
        'a broken recovery sheet',
        () => '----- BEGIN VASKEL VAULT -----\n{"schema":\n----- END VASKEL VAULT -----',
        PHRASE,
        'Recovery sheet found but the embedded vault JSON is malformed',
      ],
      [
        'a phrase of spaces',
        () => fixtures.forms['single line'],
        '   ',
        'Could not decrypt: wrong phrase or tampered vault',
      ],
    ];
    for (const [name, text, phrase, message] of failures) {
      test(`a failed open reports and changes nothing else: ${name}`, async () => {
        // An earlier success stays shown through a failure on the same vault text; once the text
        // has changed, no older message is left to read as this vault's content.
        await openVault(page, fixtures.forms['vault file'], PHRASE);
        const result = await openVault(page, text(), phrase);
        assert.deepEqual(result, { status: message, kind: 'app-status app-status-err' });
        assert.equal(await page.inputValue('#vault-decrypt-password'), phrase, 'phrase kept');
        assert.equal(await page.inputValue('#vault-decrypt-input'), text(), 'vault text kept');
        const sameText = text() === fixtures.forms['vault file'];
        assert.equal(await page.isVisible('#vault-decrypt-result'), sameText);
        assert.equal(await page.textContent('#vault-decrypt-result-text'), sameText ? SECRET : '');
        assert.equal((await page.textContent('#vault-decrypt-result-meta')) === '', !sameText);
        assert.equal(await page.isEnabled('#vault-decrypt-submit'), true);
      });
    }

    // Every way new text reaches the box takes the shown message away at once.
    const changes = [
      ['typed', () => page.type('#vault-decrypt-input', 'x')],
      [
        'pasted',
        () =>
          page.evaluate(async () => {
            const box = document.getElementById('vault-decrypt-input');
            box.focus();
            box.select();
            document.execCommand('insertText', false, 'pasted text');
          }),
      ],
      ['dropped', () => drag(page, 'drop', { files: [['other.vault.json', '{"schema": 1}']] })],
      [
        'chosen',
        () =>
          page.setInputFiles('#vault-decrypt-file', {
            name: 'other.txt',
            mimeType: 'text/plain',
            buffer: Buffer.from('not a vault'),
          }),
      ],
    ];
    for (const [how, change] of changes) {
      test(`vault text ${how} into the box hides the previous message and its success`, async () => {
        await openVault(page, fixtures.forms['single line'], PHRASE);
        assert.equal(await page.isVisible('#vault-decrypt-result'), true);
        await change();
        await page.locator('#vault-decrypt-result').waitFor({ state: 'hidden' });
        assert.deepEqual(
          await page.evaluate(() =>
            ['vault-decrypt-result-text', 'vault-decrypt-result-meta'].map(
              (id) => document.getElementById(id).textContent,
            ),
          ),
          ['', ''],
        );
        assert.notEqual(await page.textContent('#vault-decrypt-status'), 'Decrypted successfully');
        // Opening what the box holds now fails with nothing older on show.
        await page.fill('#vault-decrypt-password', PHRASE);
        await page.click('#vault-decrypt-submit');
        await page.locator('#vault-decrypt-status.app-status-err').waitFor();
        assert.equal(await page.isVisible('#vault-decrypt-result'), false);
      });
    }

    test('"Copy message" puts exactly the opened message on the clipboard', async () => {
      const copying = await suite.harness.openPage({ clipboard: true });
      await copying.click('[data-app-tab="open"]');
      await openVault(copying, fixtures.forms['vault file'], PHRASE);
      await copying.click('#vault-decrypt-copy-btn');
      await copying.locator('#vault-decrypt-status', { hasText: 'Copied message to clipboard' }).waitFor();
      assert.equal(await copying.getAttribute('#vault-decrypt-status', 'class'), 'app-status app-status-ok');
      assert.equal(await copying.evaluate(() => navigator.clipboard.readText()), SECRET);

      await copying.evaluate(() => {
        navigator.clipboard.writeText = () => Promise.reject(new Error('Write permission denied.'));
      });
      await copying.click('#vault-decrypt-copy-btn');
      await copying
        .locator('#vault-decrypt-status', { hasText: 'Could not copy: Write permission denied.' })
        .waitFor();
      assert.equal(await copying.getAttribute('#vault-decrypt-status', 'class'), 'app-status app-status-err');
      await copying.context().close();
    });

    test('an empty box or phrase is stopped by the form before any open', async () => {
      await page.evaluate(() => {
        document.getElementById('vault-decrypt-status').textContent = '';
      });
      await page.fill('#vault-decrypt-input', '');
      await page.fill('#vault-decrypt-password', PHRASE);
      await page.click('#vault-decrypt-submit');
      assert.equal(
        await page.evaluate(() => document.getElementById('vault-decrypt-input').validity.valueMissing),
        true,
      );
      await page.fill('#vault-decrypt-input', fixtures.forms['single line']);
      await page.fill('#vault-decrypt-password', '');
      await page.click('#vault-decrypt-submit');
      assert.equal(await page.textContent('#vault-decrypt-status'), '');
    });

    test('a file chosen from the keyboard fills the box and says so; nothing opens yet', async () => {
      await page.fill('#vault-decrypt-input', 'old text');
      await page.evaluate(() => {
        document.getElementById('vault-decrypt-status').textContent = '';
      });
      // "or choose a file" is a label, so it must answer Enter like a button to be reachable:
      // the key has to reach the hidden file input as a click, which opens the chooser.
      await page.evaluate(() => {
        const input = document.getElementById('vault-decrypt-file');
        input.addEventListener('click', (event) => {
          window.__chooserOpened = true;
          event.preventDefault();
        });
      });
      await page.focus('label[for="vault-decrypt-file"]');
      await page.keyboard.press('Enter');
      assert.equal(await page.evaluate(() => window.__chooserOpened), true);
      await page.setInputFiles('#vault-decrypt-file', {
        name: 'notes.vault.json',
        mimeType: 'application/json',
        buffer: Buffer.from(fixtures.forms['vault file'], 'utf8'),
      });
      await page
        .locator('#vault-decrypt-status', { hasText: 'Loaded notes.vault.json. Now type the password.' })
        .waitFor();
      assert.equal(await page.getAttribute('#vault-decrypt-status', 'class'), 'app-status app-status-info');
      assert.equal(await page.inputValue('#vault-decrypt-input'), fixtures.forms['vault file']);
      assert.equal(await page.isVisible('#vault-decrypt-status.app-status-ok'), false);
      // The status asks for the phrase: the caret is already where it is typed.
      assert.equal(await page.evaluate(() => document.activeElement.id), 'vault-decrypt-password');
    });

    describe('an opened message does not stay on screen unattended', () => {
      const IDLE =
        'The message was hidden after 5 minutes without use. To read it again, type the phrase and press "Open it".';
      const AWAY =
        'The message was hidden when the window was minimised or the screen locked. To read it again, type the phrase and press "Open it".';
      let shown;
      before(async () => {
        shown = await suite.harness.openPage();
        await shown.click('[data-app-tab="open"]');
      });
      after(() => shown?.context().close());

      const gone = () =>
        shown.evaluate(() => ({
          hidden: document.getElementById('vault-decrypt-result').classList.contains('vault-hidden'),
          text: document.getElementById('vault-decrypt-result-text').textContent,
          status: document.getElementById('vault-decrypt-status').textContent,
        }));

      test('after the idle time it is hidden and its text cleared', async () => {
        // The page's test setting stands in for the five minutes; the wait itself is the same code.
        await shown.evaluate(() => {
          window.__DOVRO_TEST__ = { hideMessageAfterMs: 1500 };
        });
        assert.equal(
          (await openVault(shown, fixtures.forms['vault file'], PHRASE)).status,
          'Decrypted successfully',
        );
        await shown.waitForFunction(() =>
          document.getElementById('vault-decrypt-result').classList.contains('vault-hidden'),
        );
        assert.deepEqual(await gone(), { hidden: true, text: '', status: IDLE });
      });

      test('it goes as soon as the page is hidden (the window minimised, the screen locked)', async () => {
        await shown.evaluate(() => {
          window.__DOVRO_TEST__ = {};
        });
        await openVault(shown, fixtures.forms['vault file'], PHRASE);
        assert.equal((await gone()).hidden, false);
        // The browser's own signal, as a minimised window sends it.
        await shown.evaluate(() => {
          Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
          document.dispatchEvent(new Event('visibilitychange'));
        });
        assert.deepEqual(await gone(), { hidden: true, text: '', status: AWAY });
      });
    });

    test('a dropped file that cannot be a vault is refused with its reason; the box keeps its text', async () => {
      const CHOOSE = 'Choose the .vault.json file or the recovery sheet .txt file.';
      const cases = [
        // [name, bytes (or a size in bytes), status]
        [
          'huge.json',
          3 * 1024 * 1024 + 1,
          `huge.json is larger than 3 MiB, too large to be a vault. ${CHOOSE}`,
        ],
        [
          'photo.jpg',
          [0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10],
          // Named as a picture, it is read as one: the QR code reader says it is none.
          'photo.jpg could not be read as a picture. Choose a PNG or JPEG of the printed sheet, or the .vault.json file.',
        ],
        [
          'notes.txt',
          [0x7b, 0x22, 0x61, 0xc3, 0x28, 0x7d],
          `notes.txt is not a text file, so it cannot be a vault. ${CHOOSE}`,
        ],
        [
          'zeros.bin',
          [0x50, 0x4b, 0x03, 0x04, 0x00, 0x00],
          `zeros.bin is not a text file, so it cannot be a vault. ${CHOOSE}`,
        ],
      ];
      // Counts the page's file reads, to show an oversized file is refused before it is read.
      await page.evaluate(() => {
        const own = FileReader.prototype.readAsArrayBuffer;
        window.__reads = 0;
        window.__restoreReads = () => (FileReader.prototype.readAsArrayBuffer = own);
        FileReader.prototype.readAsArrayBuffer = function (...args) {
          window.__reads++;
          return own.apply(this, args);
        };
      });
      for (const [name, content, status] of cases) {
        await page.fill('#vault-decrypt-input', 'kept text');
        await page.evaluate(
          ([name, content]) => {
            window.__reads = 0;
            const data = new DataTransfer();
            data.items.add(new File([new Uint8Array(content)], name));
            const zone = document.getElementById('vault-decrypt-dropzone');
            zone.dispatchEvent(
              new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data }),
            );
          },
          [name, content],
        );
        await page.locator('#vault-decrypt-status', { hasText: status }).waitFor();
        const reads = await page.evaluate(() => window.__reads);
        assert.equal(
          await page.getAttribute('#vault-decrypt-status', 'class'),
          'app-status app-status-err',
          name,
        );
        assert.equal(await page.inputValue('#vault-decrypt-input'), 'kept text', name);
        if (typeof content === 'number') assert.equal(reads, 0, 'an oversized file is refused unread');
        else if (name.endsWith('.jpg')) {
          assert.equal(reads, 0, 'a picture is decoded as one, not read as text');
        } else assert.equal(reads, 1, `${name} is read once`);
      }
      await page.evaluate(() => window.__restoreReads());
      // Text with a UTF-16 byte-order mark still reads as the web view reads it.
      await page.evaluate(() => {
        const bytes = new Uint8Array([0xff, 0xfe, 0x7b, 0x00, 0x7d, 0x00]);
        const data = new DataTransfer();
        data.items.add(new File([bytes], 'wide.txt'));
        document
          .getElementById('vault-decrypt-dropzone')
          .dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data }));
      });
      await page
        .locator('#vault-decrypt-status', { hasText: 'Loaded wide.txt. Now type the password.' })
        .waitFor();
      assert.equal(await page.inputValue('#vault-decrypt-input'), '{}');
    });

    test('text over the input limit is refused as pasted, dropped or typed; the box keeps its text', async () => {
      const LIMIT = 3 * 1024 * 1024;
      const PASTE = 'Paste only the vault text, the .vault.json file or the recovery sheet.';
      const refused = (what) => `${what} is larger than 3 MiB, too large to be a vault. ${PASTE}`;
      // [event, text given, text already in the box, refused?]: the limit counts UTF-8 bytes of
      // what the box would hold, so a paste that replaces a selection counts without it. Text
      // under the limit but too long to show is kept aside (null): the box shows its summary.
      const cases = [
        ['paste', 'a'.repeat(LIMIT - 4), 'kept', null],
        ['paste', 'a'.repeat(LIMIT - 3), 'kept', true],
        ['paste', '\u00e9'.repeat(LIMIT / 2 + 1), '', true],
        ['paste', 'x'.repeat(30 * 1024 * 1024), 'kept', true],
        ['drop', 'a'.repeat(LIMIT + 1), 'kept', true],
      ];
      for (const [type, text, kept, expectRefused] of cases) {
        await page.fill('#vault-decrypt-input', kept);
        await page.evaluate(() => document.getElementById('vault-decrypt-status').replaceChildren());
        const prevented = await page.evaluate(
          ([type, length, unit]) => {
            const data = new DataTransfer();
            data.setData('text/plain', unit.repeat(length));
            const box = document.getElementById('vault-decrypt-input');
            box.setSelectionRange(box.value.length, box.value.length);
            const init = { bubbles: true, cancelable: true };
            const event =
              type === 'paste'
                ? new ClipboardEvent('paste', { ...init, clipboardData: data })
                : new DragEvent('drop', { ...init, dataTransfer: data });
            box.dispatchEvent(event);
            return event.defaultPrevented;
          },
          [type, text.length, text[0]],
        );
        const label = `${type} of ${text.length} units after ${kept.length}`;
        if (expectRefused === null) {
          assert.equal(prevented, true, label);
          assert.equal(await page.inputValue('#vault-decrypt-input'), 'Pasted text, 3.0 MiB, loaded');
          await page.click('#vault-decrypt-clear');
          continue;
        }
        assert.equal(prevented, expectRefused, label);
        assert.equal(await page.inputValue('#vault-decrypt-input'), kept, label);
        if (expectRefused) {
          const what = type === 'paste' ? 'The pasted text' : 'The dropped text';
          assert.equal(await page.textContent('#vault-decrypt-status'), refused(what), label);
          assert.equal(
            await page.getAttribute('#vault-decrypt-status', 'class'),
            'app-status app-status-err',
          );
        }
      }
      // Text that reached the box some other way is refused by "Open it" before it is read.
      await page.evaluate((length) => {
        document.getElementById('vault-decrypt-input').value = '{'.repeat(length);
      }, LIMIT + 1);
      await page.fill('#vault-decrypt-password', PHRASE);
      await page.click('#vault-decrypt-submit');
      await page.locator('#vault-decrypt-status', { hasText: refused('The vault text') }).waitFor();
      await page.fill('#vault-decrypt-input', '');
    });

    test('a wrong phrase brings the phrase hint; a damaged vault text is named and repaired by its button', async () => {
      await openVault(page, fixtures.forms['vault file'], 'Correct horse battery staple');
      assert.equal(await page.isVisible('#vault-decrypt-phrase-hint'), true);
      assert.match(
        await page.textContent('#vault-decrypt-phrase-hint'),
        /^Phrases are exact: capitals, spaces/,
      );
      const line = fixtures.forms['single line'];
      const damaged = `here it is: "${line.match(/.{1,60}/g).join('\n> ')}" see you`;
      await page.fill('#vault-decrypt-input', damaged);
      assert.equal(await page.isVisible('#vault-decrypt-phrase-hint'), false, 'the hint goes with the text');
      assert.match(
        await page.textContent('#vault-decrypt-repair'),
        /^This looks like a vault text, but it is broken over \d+ lines; it is quoted as in a mail reply/,
      );
      assert.equal(await page.inputValue('#vault-decrypt-input'), damaged, 'nothing changes by itself');
      await page.click('#vault-decrypt-repair-btn');
      assert.equal(await page.inputValue('#vault-decrypt-input'), line);
      assert.equal(await page.isVisible('#vault-decrypt-repair'), false);
      assert.equal((await openVault(page, line, PHRASE)).status, 'Decrypted successfully');
    });

    test('the drop zone highlights while dragged over and loads only the first dropped file', async () => {
      await page.fill('#vault-decrypt-input', 'before the drop');
      const zoneClass = () => page.getAttribute('#vault-decrypt-dropzone', 'class');
      const file = [['sheet.txt', fixtures.forms['recovery sheet']]];

      assert.equal(await drag(page, 'dragenter', { files: file }), true, 'dragenter cancelled');
      assert.equal(await zoneClass(), 'app-dropzone vault-dropzone-hover');
      assert.equal(await drag(page, 'dragleave'), true);
      assert.equal(await zoneClass(), 'app-dropzone');

      // Text without a file loads nothing and still removes the highlight.
      await drag(page, 'dragover', { text: 'dragged words' });
      assert.equal(await drag(page, 'drop', { text: 'dragged words' }), true, 'drop cancelled');
      assert.equal(await zoneClass(), 'app-dropzone');
      assert.equal(await page.inputValue('#vault-decrypt-input'), 'before the drop');

      await drag(page, 'dragover', { files: file });
      await drag(page, 'drop', { files: [...file, ['second.txt', 'ignored']] });
      await page
        .locator('#vault-decrypt-status', { hasText: 'Loaded sheet.txt. Now type the password.' })
        .waitFor();
      assert.equal(await zoneClass(), 'app-dropzone');
      assert.equal(await page.inputValue('#vault-decrypt-input'), fixtures.forms['recovery sheet']);

      // A file dropped anywhere else, even on the Lock panel's message box, is taken: the Open
      // panel shows and loads it, and the box under the drop is left alone.
      await page.fill('#vault-decrypt-input', 'before the drop');
      await page.click('#app-tab-lock');
      const beside = await page.evaluate((text) => {
        const data = new DataTransfer();
        data.items.add(new File([text], 'stray.txt'));
        const target = document.getElementById('vault-encrypt-message');
        const over = new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: data });
        const drop = new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data });
        target.dispatchEvent(over);
        target.dispatchEvent(drop);
        // (A synthetic drag has no drop effect to read: the window suite checks the copy.)
        return [over.defaultPrevented, drop.defaultPrevented, target.value];
      }, fixtures.forms['recovery sheet']);
      assert.deepEqual(beside, [true, true, '']);
      await page
        .locator('#vault-decrypt-status', { hasText: 'Loaded stray.txt. Now type the password.' })
        .waitFor();
      assert.equal(await page.getAttribute('#app-tab-open', 'aria-selected'), 'true');
      assert.equal(await page.inputValue('#vault-decrypt-input'), fixtures.forms['recovery sheet']);

      // The loaded sheet opens with the phrase typed afterwards.
      await page.fill('#vault-decrypt-password', PHRASE);
      await page.press('#vault-decrypt-password', 'Enter');
      await page.locator('#vault-decrypt-status.app-status-ok').waitFor();
      assert.equal(await page.textContent('#vault-decrypt-result-text'), SECRET);
      assert.deepEqual(page.problems, []);
    });
  });

  // The Open panel in the shell: the native open dialog and the files the shell hands over stand
  // in as a stub shell answers (the window suite drives the real dialog and the real drops).
  describe('Open panel in the shell', () => {
    const CHOOSE = 'Choose the .vault.json file or the recovery sheet .txt file.';
    let page;
    let vaultFile;
    before(async function () {
      if (shellOnly) return;
      vaultFile = (await makeFixtures()).forms['vault file'];
      page = await suite.harness.openPage({
        setup: (p) =>
          p.addInitScript(() => {
            window.__picks = [];
            window.__calls = [];
            const answer = (name) => {
              window.__calls.push(name);
              return name === 'pick_vault_file' ? window.__picks.shift()() : Promise.resolve(null);
            };
            window.__DOVRO__ = Object.freeze({
              invoke: answer,
              invokeDetailed: answer,
              onFile: (receive) => (window.__receive = receive),
            });
          }),
      });
    });
    after(() => page?.context().close());

    // The page's state after the next pick answers with `answer` ({ resolve } or { reject }).
    async function pickWith(answer) {
      await page.fill('#vault-decrypt-input', 'typed before');
      await page.evaluate((answer) => {
        document.getElementById('vault-decrypt-status').textContent = 'Earlier status';
        window.__settled = false;
        window.__chooserOpened = false;
        document.getElementById('vault-decrypt-file').onclick = () => (window.__chooserOpened = true);
        window.__picks.push(() => {
          const settled =
            'reject' in answer ? Promise.reject(answer.reject) : Promise.resolve(answer.resolve);
          settled.finally(() => setTimeout(() => (window.__settled = true), 0)).catch(() => {});
          return settled;
        });
      }, answer);
      await page.click('label[for="vault-decrypt-file"]');
      await page.waitForFunction(() => window.__settled);
      return page.evaluate(() => ({
        value: document.getElementById('vault-decrypt-input').value,
        status: document.getElementById('vault-decrypt-status').textContent,
        chooser: window.__chooserOpened,
      }));
    }

    test('the native open dialog fills the box, or keeps it and says why the file cannot be a vault', async (t) => {
      if (shellOnly) return t.skip(shellOnly);
      await page.click('[data-app-tab="open"]');
      const KEPT = { value: 'typed before', status: 'Earlier status' };
      const picks = [
        [
          { resolve: { loaded: true, text: '{"v":"Grüße"}\n', filename: 'mine.vault.json' } },
          { value: '{"v":"Grüße"}\n', status: 'Loaded mine.vault.json. Now type the password.' },
        ],
        [
          { resolve: { loaded: true, text: 'sheet', filename: null } },
          { value: 'sheet', status: 'Loaded file. Now type the password.' },
        ],
        [{ resolve: { loaded: false, text: null, filename: null } }, KEPT],
        [{ resolve: null }, KEPT],
        // The status follows the kind the native side names, never the wording.
        [{ reject: { message: 'open dialog channel closed: channel closed', kind: null } }, KEPT],
        [
          { reject: { message: 'file is not valid UTF-8: invalid utf-8 sequence', kind: 'not-utf8' } },
          { ...KEPT, status: `The chosen file is not a text file, so it cannot be a vault. ${CHOOSE}` },
        ],
        [
          { reject: { message: 'read failed: file is larger than the 3 MiB limit', kind: 'too-large' } },
          { ...KEPT, status: `The chosen file is larger than 3 MiB, too large to be a vault. ${CHOOSE}` },
        ],
        [
          { reject: { message: 'read failed: Permission denied', kind: 'unreadable' } },
          { ...KEPT, status: 'Could not read file' },
        ],
        // Valid UTF-8 yet binary: a NUL never occurs in a vault.
        [
          { resolve: { loaded: true, text: 'PK\u0003\u0004\u0000\u0000', filename: 'notes.zip' } },
          { ...KEPT, status: `notes.zip is not a text file, so it cannot be a vault. ${CHOOSE}` },
        ],
      ];
      for (const [answer, expected] of picks) {
        // The web view's own chooser never opens in the shell.
        assert.deepEqual(await pickWith(answer), { ...expected, chooser: false }, JSON.stringify(answer));
      }
      assert.deepEqual(
        await page.evaluate(() => window.__calls.filter((c) => c === 'pick_vault_file').length),
        picks.length,
      );
      // Each failed pick is logged with the native side's words.
      const failed = picks.filter(([answer]) => 'reject' in answer);
      assert.deepEqual(
        page.problems.splice(0),
        failed.map(([answer]) => `DOVRO: pickFile failed: ${answer.reject.message}`),
      );
    });

    test('a file the shell hands over shows the Open panel, loads, and leaves the phrase to type', async (t) => {
      if (shellOnly) return t.skip(shellOnly);
      const give = (file) => page.evaluate((file) => window.__receive(file), file);
      const state = () =>
        page.evaluate(() => ({
          value: document.getElementById('vault-decrypt-input').value,
          status: document.getElementById('vault-decrypt-status').textContent,
          openShown: document.getElementById('app-tab-open').getAttribute('aria-selected'),
        }));
      await page.click('[data-app-tab="open"]');
      await page.fill('#vault-decrypt-input', 'typed before');
      await page.click('[data-app-tab="lock"]');
      await give({ name: 'box.vault.json', state: 'loading' });
      assert.deepEqual(await state(), {
        value: 'typed before',
        status: 'Loading box.vault.json…',
        openShown: 'true',
      });
      await give({ name: 'box.vault.json', text: vaultFile });
      await page.locator('#vault-decrypt-status', { hasText: 'Loaded box.vault.json.' }).waitFor();
      await page.waitForFunction(() => document.activeElement?.id === 'vault-decrypt-password');
      assert.equal(await page.inputValue('#vault-decrypt-input'), vaultFile);
      const failures = [
        ['too-large', `big.json is larger than 3 MiB, too large to be a vault. ${CHOOSE}`],
        ['not-utf8', `big.json is not a text file, so it cannot be a vault. ${CHOOSE}`],
        ['unreadable', 'Could not read file'],
        ['anything else', 'Could not read file'],
      ];
      for (const [failure, status] of failures) {
        await page.fill('#vault-decrypt-input', 'kept text');
        await give({ name: 'big.json', failure });
        const now = await state();
        assert.deepEqual([now.value, now.status], ['kept text', status], failure);
      }
      // Bytes that are no vault text come as they are, and are read as a file dropped on the page.
      await page.fill('#vault-decrypt-input', 'kept text');
      await give({ name: 'notes.zip', data: Buffer.from([0x50, 0x4b, 0x03, 0x04, 0xff]).toString('base64') });
      await page
        .locator('#vault-decrypt-status', {
          hasText: `notes.zip is not a text file, so it cannot be a vault. ${CHOOSE}`,
        })
        .waitFor();
      assert.equal(await page.inputValue('#vault-decrypt-input'), 'kept text');
      // A name cannot rearrange the status line around it.
      await give({ name: 'a\u202eb\nc.txt', text: '{}' });
      await page.locator('#vault-decrypt-status', { hasText: 'Loaded abc.txt.' }).waitFor();
      assert.deepEqual(page.problems, []);
    });
  });
}
