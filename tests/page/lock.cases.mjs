// The Lock panel: strength meter and gate, generator and reveal, sealing and the result actions.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { recordStatuses, shellOnly, statusLog } from './harness.mjs';

const WEAK_TITLE = 'Phrase is too weak. Use 4+ random words or the generator button.';
const RED = 'rgb(220, 38, 38)';
const AMBER = 'rgb(217, 119, 6)';
const GREEN = 'rgb(13, 122, 79)';
const LOCKED = 'Locked! Save the box file and remember your secret phrase.';

// phrase, score-driven width, colour, label, hint class, Lock submit enabled
const METER = [
  ['', '0%', RED, '(empty)', 'vault-pw-hint-weak', false],
  ['password', '0%', RED, 'too weak', 'vault-pw-hint-weak', false],
  ['a', '14%', RED, 'too weak', 'vault-pw-hint-weak', false],
  ['abcdefgh', '29%', RED, 'weak', 'vault-pw-hint-weak', false],
  ['abcdefghijkl', '43%', AMBER, 'okay', 'vault-pw-hint-ok', true],
  ['abcdefgh12345', '57%', AMBER, 'okay', 'vault-pw-hint-ok', true],
  ['tiger-lamp-river', '71%', GREEN, 'strong', 'vault-pw-hint-ok', true],
  ['tiger-lamp-river-cloud', '86%', GREEN, 'strong', 'vault-pw-hint-ok', true],
  ['Tiger-lamp-river-cloud-9x', '100%', GREEN, 'very strong', 'vault-pw-hint-ok', true],
];

function readMeter(page) {
  return page.evaluate(() => {
    const fill = document.querySelector('.vault-pw-strength-fill');
    const hint = document.getElementById('vault-pw-hint');
    const submit = document.getElementById('vault-encrypt-submit');
    return {
      width: fill.style.width,
      label: document.querySelector('.vault-pw-strength-label').textContent,
      hintClass: hint.className,
      hint: hint.textContent,
      enabled: !submit.disabled,
      title: submit.title,
    };
  });
}

function b64urlToText(text) {
  return Buffer.from(text.replace(/-/g, '+').replace(/_/g, '/'), 'base64').toString('utf8');
}

// "Lock it", answering "Discard it and lock" when an unkept vault would be replaced.
async function submitReplacing(page) {
  await page.click('#vault-encrypt-submit');
  if (await page.isVisible('#vault-encrypt-replace')) await page.click('#vault-encrypt-replace-yes');
}

async function seal(page, { message, phrase }) {
  await page.fill('#vault-encrypt-message', message);
  await page.fill('#vault-encrypt-password', phrase);
  await submitReplacing(page);
  await page.waitForFunction(() => document.getElementById('vault-encrypt-message').value === '');
  await page.waitForFunction(
    (locked) => document.getElementById('vault-encrypt-status').textContent === locked,
    LOCKED,
  );
  return JSON.parse(await page.textContent('#vault-encrypt-result-json'));
}

export function registerLockTests(suite) {
  describe('Lock panel', () => {
    test('the strength meter and gate follow the score', async () => {
      const page = await suite.harness.openPage();
      for (const [phrase, width, , label, hintClass, enabled] of METER) {
        await page.fill('#vault-encrypt-password', phrase);
        await page.waitForFunction(
          (w) => document.querySelector('.vault-pw-strength-fill').style.width === w,
          width,
        );
        const meter = await readMeter(page);
        const seen = [meter.width, meter.label, meter.hintClass, meter.enabled];
        assert.deepEqual(seen, [width, label, `app-pw-hint ${hintClass}`, enabled], JSON.stringify(phrase));
        assert.equal(meter.title, enabled ? '' : WEAK_TITLE, JSON.stringify(phrase));
        // An empty field shows no hint at all; any other phrase shows its hint.
        assert.equal(meter.hint === '', phrase === '', JSON.stringify(phrase));
      }
      // The colour eases in, so read it once the transition has had its way.
      for (const [phrase, width, colour] of [METER[3], METER[5], METER[8]]) {
        await page.fill('#vault-encrypt-password', phrase);
        await page.waitForFunction(
          ([w, c]) => {
            const fill = document.querySelector('.vault-pw-strength-fill');
            return fill.style.width === w && getComputedStyle(fill).backgroundColor === c;
          },
          [width, colour],
        );
      }
    });

    test('the generator fills a readable passing phrase; the toggles mask and reveal', async () => {
      const page = await suite.harness.openPage();
      await page.fill('#vault-encrypt-password', 'typed first');
      await page.click('#vault-pw-generate');
      const generated = await page.inputValue('#vault-encrypt-password');
      assert.notEqual(generated, 'typed first');
      assert.match(generated, /^\S+(?:[\s-]\S+){3,}$/, 'four words or more');
      const toggle = '[data-vault-reveal-target="vault-encrypt-password"]';
      assert.equal(await page.getAttribute('#vault-encrypt-password', 'type'), 'text');
      assert.equal(await page.textContent(toggle), 'Hide');
      const meter = await readMeter(page);
      assert.equal(meter.enabled, true);
      assert.equal(meter.title, '');

      await page.click(toggle);
      assert.equal(await page.getAttribute('#vault-encrypt-password', 'type'), 'password');
      assert.equal(await page.textContent(toggle), 'Show');

      // The Open panel's toggle works the same way, and from the keyboard.
      await page.click('[data-app-tab="open"]');
      const openToggle = '[data-vault-reveal-target="vault-decrypt-password"]';
      await page.focus(openToggle);
      await page.keyboard.press('Enter');
      assert.equal(await page.getAttribute('#vault-decrypt-password', 'type'), 'text');
      assert.equal(await page.textContent(openToggle), 'Hide');
      await page.keyboard.press('Space');
      assert.equal(await page.getAttribute('#vault-decrypt-password', 'type'), 'password');
      assert.equal(await page.textContent(openToggle), 'Show');
    });

    test('a phrase below the gate is refused at seal time even if the form is submitted', async () => {
      const page = await suite.harness.openPage();
      await page.fill('#vault-encrypt-message', 'note');
      await page.fill('#vault-encrypt-password', 'abc');
      await page.evaluate(() => document.getElementById('vault-encrypt-form').requestSubmit());
      await page.locator('#vault-encrypt-status.app-status-err').waitFor();
      assert.equal(
        await page.textContent('#vault-encrypt-status'),
        'Phrase is too weak to lock. Use 4+ random words or click the generator button.',
      );
      assert.equal(await page.inputValue('#vault-encrypt-message'), 'note');
      assert.equal(await page.inputValue('#vault-encrypt-password'), 'abc');
      assert.equal(await page.isVisible('#vault-encrypt-result'), false);
    });

    describe('a generated phrase after the seal that used it', () => {
      const toggle = '[data-vault-reveal-target="vault-encrypt-password"]';
      const block = '#vault-encrypt-result-phrase';
      let page;
      before(async () => {
        page = await suite.harness.openPage();
        await page.click('#vault-lock-preset-quick');
      });
      after(() => page?.context().close());

      const shownPhrase = () =>
        page.evaluate(() => ({
          visible: !document.getElementById('vault-encrypt-result-phrase').classList.contains('vault-hidden'),
          phrase: document.getElementById('vault-encrypt-result-phrase-text').textContent,
        }));

      async function sealGenerated() {
        await page.fill('#vault-encrypt-message', 'keep this');
        await page.click('#vault-pw-generate');
        const phrase = await page.inputValue('#vault-encrypt-password');
        await submitReplacing(page);
        await page.waitForFunction(() => document.getElementById('vault-encrypt-message').value === '');
        return phrase;
      }

      test('is shown once, marked, with a control that hides it; the field is masked again', async () => {
        const phrase = await sealGenerated();
        assert.deepEqual(await shownPhrase(), { visible: true, phrase });
        assert.equal(await page.isVisible(block), true);
        const text = await page.innerText(block);
        assert.ok(text.includes(`Your phrase: ${phrase}`), text);
        assert.ok(text.includes('Write it down; it is not stored anywhere.'), text);
        // The next phrase typed starts hidden.
        assert.equal(await page.getAttribute('#vault-encrypt-password', 'type'), 'password');
        assert.equal(await page.textContent(toggle), 'Show');

        // The button is a toggle, as the one beside the phrase field is: the phrase can be shown
        // again until the next seal.
        const button = '#vault-encrypt-result-phrase-hide';
        await page.focus(button);
        await page.keyboard.press('Enter');
        assert.deepEqual(await shownPhrase(), { visible: true, phrase: '(hidden)' });
        assert.equal(await page.textContent(button), 'Show phrase');
        assert.ok(!(await page.innerText(block)).includes(phrase));
        assert.equal(
          await page.evaluate(() => document.activeElement.id),
          'vault-encrypt-result-phrase-hide',
        );
        await page.keyboard.press('Enter');
        assert.deepEqual(await shownPhrase(), { visible: true, phrase });
        assert.equal(await page.textContent(button), 'Hide phrase');
      });

      test('is in no saved file or sheet', async () => {
        const phrase = await sealGenerated();
        for (const button of ['#vault-download-btn', '#vault-recovery-btn']) {
          const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
          const saved = await readFile(await download.path(), 'utf8');
          assert.ok(saved.includes('BEGIN VASKEL VAULT') || saved.startsWith('{'), button);
          assert.ok(!saved.includes(phrase), button);
        }
      });

      const goneWith = [
        ['a new generated phrase', async () => page.click('#vault-pw-generate')],
        [
          'the next seal with a typed phrase',
          async () => {
            await page.fill('#vault-encrypt-message', 'again');
            await page.fill('#vault-encrypt-password', 'tiger-lamp-river-cloud');
            await submitReplacing(page);
            await page.waitForFunction(() => document.getElementById('vault-encrypt-message').value === '');
          },
        ],
      ];
      for (const [name, act] of goneWith) {
        test(`goes away with ${name}`, async () => {
          await sealGenerated();
          assert.equal((await shownPhrase()).visible, true);
          await act();
          assert.deepEqual(await shownPhrase(), { visible: false, phrase: '' });
        });
      }

      test('a typed phrase, or a generated one edited, is never shown', async () => {
        for (const edit of ['typed', 'edited']) {
          await page.fill('#vault-encrypt-message', 'mine');
          if (edit === 'typed') {
            await page.fill('#vault-encrypt-password', 'tiger-lamp-river-cloud');
          } else {
            await page.click('#vault-pw-generate');
            await page.focus('#vault-encrypt-password');
            await page.keyboard.press('End');
            await page.keyboard.type('x');
          }
          await submitReplacing(page);
          await page.waitForFunction(() => document.getElementById('vault-encrypt-message').value === '');
          assert.deepEqual(await shownPhrase(), { visible: false, phrase: '' }, edit);
          assert.equal(await page.getAttribute('#vault-encrypt-password', 'type'), 'password', edit);
        }
        assert.deepEqual(page.problems, []);
      });
    });

    test('a save that ends after a newer seal keeps only its own vault', async (t) => {
      if (shellOnly) return t.skip(shellOnly);
      // A stand-in shell that logs every call and holds each save until the test answers it.
      const page = await suite.harness.openPage({
        setup: (p) =>
          p.addInitScript(() => {
            window.__calls = [];
            window.__held = [];
            window.__DOVRO__ = Object.freeze({
              invoke: (name, args) => {
                window.__calls.push([name, JSON.parse(JSON.stringify(args ?? null))]);
                if (name !== 'save_vault_file') return Promise.resolve(null);
                return new Promise((resolve) => window.__held.push(resolve));
              },
            });
          }),
      });
      const calls = (name) =>
        page.evaluate((n) => window.__calls.filter(([c]) => c === n).map(([, a]) => a), name);
      const shownId = () => page.textContent('#vault-encrypt-result-envelope-id');
      await page.click('#vault-lock-preset-quick');
      await seal(page, { message: 'first', phrase: 'tiger-lamp-river-cloud' });
      const first = await shownId();
      await page.click('#vault-download-btn');
      await page.waitForFunction(() => window.__held.length === 1);
      assert.equal((await calls('save_vault_file'))[0].payload.vault, first);

      // While that dialog is open, a second seal replaces the first vault (asked first).
      await page.fill('#vault-encrypt-message', 'second');
      await page.fill('#vault-encrypt-password', 'tiger-lamp-river-cloud');
      await page.click('#vault-encrypt-submit');
      assert.equal(await page.isVisible('#vault-encrypt-replace'), true);
      await page.click('#vault-encrypt-replace-yes');
      await page.waitForFunction(
        (id) => document.getElementById('vault-encrypt-result-envelope-id').textContent !== id,
        first,
      );
      const second = await shownId();

      await page.evaluate(() => window.__held.shift()({ saved: true, path: '/home/u/first.vault.json' }));
      await page.locator('#vault-encrypt-status', { hasText: 'Saved vault file first.vault.json' }).waitFor();
      // The second vault is still the unkept one: the shell was told so last, and a next seal asks.
      const reports = await calls('set_unkept_vault');
      assert.deepEqual(reports.at(-1), { unkept: true, vault: second });
      assert.ok(!reports.some((r) => r.unkept === false), JSON.stringify(reports));
      await page.fill('#vault-encrypt-message', 'third');
      await page.fill('#vault-encrypt-password', 'tiger-lamp-river-cloud');
      await page.click('#vault-encrypt-submit');
      assert.equal(await page.isVisible('#vault-encrypt-replace'), true);
      assert.deepEqual(page.problems, []);
      await page.context().close();
    });

    test('saves the shell confirms are named on the status line; a cancel says nothing new', async (t) => {
      if (shellOnly) return t.skip(shellOnly);
      // The native save dialog cannot be driven here: a stand-in shell answers each save as the
      // queue says (the window suite saves through the real dialog).
      const page = await suite.harness.openPage({
        setup: (p) =>
          p.addInitScript(() => {
            window.__answers = [];
            window.__DOVRO__ = Object.freeze({
              invoke: (name) =>
                name === 'save_vault_file' ? window.__answers.shift()() : Promise.reject(new Error(name)),
            });
          }),
      });
      await page.click('#vault-lock-preset-quick');
      await seal(page, { message: 'hi', phrase: 'tiger-lamp-river-cloud' });
      const cases = [
        [
          '#vault-download-btn',
          'saved',
          '/home/u/Documents/notes.vault.json',
          'Saved vault file notes.vault.json',
        ],
        ['#vault-recovery-btn', 'saved', '/tmp/sheet for mum.txt', 'Saved recovery sheet sheet for mum.txt'],
        ['#vault-download-btn', 'cancelled', null, 'Saved recovery sheet sheet for mum.txt'],
        [
          '#vault-recovery-btn',
          'failed',
          'write failed: disk full',
          'Could not save: write failed: disk full',
        ],
      ];
      for (const [button, outcome, detail, status] of cases) {
        await page.evaluate(
          ([outcome, detail]) => {
            window.__settled = false;
            window.__answers.push(() => {
              const answer =
                outcome === 'failed'
                  ? Promise.reject(detail)
                  : Promise.resolve({ saved: outcome === 'saved', path: detail });
              answer.finally(() => setTimeout(() => (window.__settled = true), 0));
              return answer;
            });
          },
          [outcome, detail],
        );
        await page.click(button);
        await page.waitForFunction(() => window.__settled);
        assert.equal(await page.textContent('#vault-encrypt-status'), status, `${button} ${outcome}`);
        const kind = outcome === 'failed' ? 'err' : 'ok';
        assert.equal(
          await page.getAttribute('#vault-encrypt-status', 'class'),
          `app-status app-status-${kind}`,
        );
      }
    });

    describe('a session of seals and result actions', () => {
      const phrase = 'tiger-lamp-river-cloud';
      const message = 'Meet at the north gate.\n<b>nine</b> & bring the folder';
      let page;
      let first;
      let second;
      before(async () => {
        page = await suite.harness.openPage({ clipboard: true });
        await page.click('#vault-lock-preset-quick');
      });
      after(() => page?.context().close());

      test('a seal shows the vault, clears the fields and draws new salt and nonce', async () => {
        const drawn = await page.evaluate(() => ({
          salt: document.getElementById('vault-knob-salt-value').textContent,
          nonce: document.getElementById('vault-knob-nonce-value').textContent,
        }));
        await page.click('#vault-mode-share');
        await recordStatuses(page, 'vault-encrypt-status', 'vault-encrypt-submit');
        first = await seal(page, { message, phrase });

        assert.deepEqual(await statusLog(page), [
          { text: 'Encrypting...', className: 'app-status app-status-info', submitDisabled: true },
          { text: LOCKED, className: 'app-status app-status-ok', submitDisabled: true },
        ]);
        assert.equal(first.schema, 'VASKEL-VAULT-V2');
        assert.equal(first.mode, 'share');
        assert.deepEqual([first.kdf.opslimit, first.kdf.memlimit], [1, 33554432]);
        assert.equal(first.kdf.salt, drawn.salt, 'sealed with the salt drawn ahead');
        assert.equal(first.wrap.nonce, drawn.nonce, 'sealed with the wrap nonce drawn ahead');
        const redrawn = await page.evaluate(() => ({
          salt: document.getElementById('vault-knob-salt-value').textContent,
          nonce: document.getElementById('vault-knob-nonce-value').textContent,
        }));
        assert.notEqual(redrawn.salt, drawn.salt);
        assert.notEqual(redrawn.nonce, drawn.nonce);

        assert.equal(await page.inputValue('#vault-encrypt-message'), '');
        assert.equal(await page.inputValue('#vault-encrypt-password'), '');
        const meter = await readMeter(page);
        assert.deepEqual([meter.label, meter.enabled, meter.title], ['(empty)', false, WEAK_TITLE]);
        assert.equal(await page.isVisible('#vault-encrypt-result'), true);
        assert.equal(
          await page.textContent('#vault-encrypt-result-json'),
          JSON.stringify(first, null, 2),
          'the file form',
        );
        assert.match(await page.textContent('#vault-encrypt-result-envelope-id'), /^[0-9a-f]{64}$/);
      });

      test('Enter seals again: same message and phrase give a different vault', async () => {
        const firstId = await page.textContent('#vault-encrypt-result-envelope-id');
        await page.click('#vault-mode-self');
        await page.fill('#vault-encrypt-message', message);
        await page.fill('#vault-encrypt-password', phrase);
        // The first vault was neither saved nor copied: replacing it is asked first, and the safe
        // answer leads to its save button with nothing sealed.
        await page.press('#vault-encrypt-password', 'Enter');
        assert.equal(await page.isVisible('#vault-encrypt-replace'), true);
        assert.equal(
          await page.textContent('#vault-encrypt-replace-question'),
          'Lock this message and discard the vault below?',
        );
        assert.equal(await page.evaluate(() => document.activeElement.id), 'vault-encrypt-replace-no');
        await page.keyboard.press('Enter');
        assert.equal(await page.isVisible('#vault-encrypt-replace'), false);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'vault-download-btn');
        assert.equal(await page.textContent('#vault-encrypt-result-envelope-id'), firstId);
        assert.equal(await page.inputValue('#vault-encrypt-message'), message);
        await page.press('#vault-encrypt-password', 'Enter');
        await page.click('#vault-encrypt-replace-yes');
        await page.waitForFunction(
          (id) => document.getElementById('vault-encrypt-result-envelope-id').textContent !== id,
          firstId,
        );
        second = JSON.parse(await page.textContent('#vault-encrypt-result-json'));
        assert.equal(second.mode, 'self');
        assert.notEqual(second.kdf.salt, first.kdf.salt);
        assert.notEqual(second.wrap.nonce, first.wrap.nonce);
        assert.notEqual(second.content.nonce, first.content.nonce);
        assert.notEqual(second.content.ciphertext, first.content.ciphertext);
      });

      test('changing mode or preset after a seal leaves the shown vault alone', async () => {
        const shown = await page.textContent('#vault-encrypt-result-json');
        await page.click('#vault-mode-share');
        await page.click('#vault-lock-preset-vault');
        assert.equal(await page.textContent('#vault-encrypt-result-json'), shown);
        assert.deepEqual(
          await page.evaluate(() =>
            [...document.querySelectorAll('.vault-preset-active, .vault-mode-active')].map((e) => [
              e.id,
              e.getAttribute('aria-pressed'),
            ]),
          ),
          [
            ['vault-mode-share', 'true'],
            ['vault-lock-preset-vault', 'true'],
          ],
        );
        await page.click('#vault-lock-preset-quick');
      });

      test('"Save vault file" downloads the latest vault byte for byte', async () => {
        const [download] = await Promise.all([
          page.waitForEvent('download'),
          page.click('#vault-download-btn'),
        ]);
        assert.match(
          download.suggestedFilename(),
          /^vault-\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d-\d{3}\.vault\.json$/,
        );
        const bytes = await readFile(await download.path());
        assert.deepEqual(bytes, Buffer.from(JSON.stringify(second, null, 2), 'utf8'));
      });

      test('"Save recovery sheet" downloads a sheet carrying the latest vault', async () => {
        const [download] = await Promise.all([
          page.waitForEvent('download'),
          page.click('#vault-recovery-btn'),
        ]);
        assert.match(download.suggestedFilename(), /^vault-recovery-.+\.txt$/);
        const sheet = await readFile(await download.path(), 'utf8');
        const envelopeId = await page.textContent('#vault-encrypt-result-envelope-id');
        const sealedOn = second.created_at.slice(0, 10);
        assert.ok(sheet.includes(`File name:  vault-${sealedOn}.vault.json`), 'sheet names the dated file');
        assert.ok(sheet.includes(`      ${envelopeId}\n`), 'sheet carries the envelope ID');
        assert.ok(
          sheet.includes(
            `----- BEGIN VASKEL VAULT -----\n${JSON.stringify(second, null, 2)}\n----- END VASKEL VAULT -----`,
          ),
          'sheet carries the vault',
        );
      });

      test('"Copy as text" puts the latest vault on the clipboard', async () => {
        await page.click('#vault-copy-btn');
        await page.locator('#vault-encrypt-status', { hasText: 'Copied vault text to clipboard' }).waitFor();
        assert.equal(await page.getAttribute('#vault-encrypt-status', 'class'), 'app-status app-status-ok');
        const copied = await page.evaluate(() => navigator.clipboard.readText());
        assert.ok(copied.startsWith('ZMT-VAULT-V2.'));
        assert.deepEqual(JSON.parse(b64urlToText(copied.slice('ZMT-VAULT-V2.'.length))), second);
      });

      const copyFailures = [
        [
          'a refused write',
          () => {
            navigator.clipboard.writeText = () => Promise.reject(new Error('Write permission denied.'));
          },
          'Could not copy: Write permission denied.',
        ],
        [
          'no clipboard at all',
          () => Object.defineProperty(navigator, 'clipboard', { value: undefined, configurable: true }),
          'Could not copy: Clipboard API not available',
        ],
      ];
      for (const [name, breakClipboard, text] of copyFailures) {
        test(`copy failure is reported: ${name}`, async () => {
          await page.evaluate(breakClipboard);
          await page.click('#vault-copy-btn');
          await page.locator('#vault-encrypt-status', { hasText: text }).waitFor();
          assert.equal(
            await page.getAttribute('#vault-encrypt-status', 'class'),
            'app-status app-status-err',
          );
        });
      }

      test('a too large message fails and keeps fields and the previous result', async () => {
        const shown = await page.textContent('#vault-encrypt-result-json');
        const big = 'é'.repeat(131073); // 262146 UTF-8 bytes
        await page.fill('#vault-encrypt-message', big);
        await page.fill('#vault-encrypt-password', phrase);
        await page.click('#vault-encrypt-submit');
        await page.locator('#vault-encrypt-status.app-status-err').waitFor();
        assert.equal(await page.textContent('#vault-encrypt-status'), 'Message too large (max 256 KiB)');
        assert.equal((await page.inputValue('#vault-encrypt-message')).length, big.length);
        assert.equal(await page.inputValue('#vault-encrypt-password'), phrase);
        assert.equal(await page.isEnabled('#vault-encrypt-submit'), true);
        assert.equal(await page.textContent('#vault-encrypt-result-json'), shown);
        assert.deepEqual(page.problems, []);
      });
    });
  });
}
