// Seal and open run in the crypto worker: the page stays responsive meanwhile, holds the inputs
// that decide the result, works under a policy without blob: or data: scripts, and turns a
// failing worker into an ordinary failure on the form's status line.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import sodium from 'libsodium-wrappers-sumo';
import { servedOnly } from './harness.mjs';
import { HOLD, RELEASE, holdAnswers } from '../support/hold-answers.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const LOCKED = 'Locked! Save the box file and remember your secret phrase.';
const PHRASE = 'tiger-lamp-river-cloud';
const HELD_BUTTONS = [
  'vault-mode-self',
  'vault-mode-share',
  'vault-lock-preset-quick',
  'vault-lock-preset-strong',
  'vault-lock-preset-vault',
  'vault-pw-generate',
];

// The shell's policy as it will be served once blob: and data: leave script-src.
async function policyWithoutBlobOrData() {
  const policy = JSON.parse(await readFile(path.join(root, 'ui/policy.json'), 'utf8'));
  return policy.directives
    .map(([name, sources]) =>
      [
        name,
        ...(name === 'script-src' ? sources.filter((s) => s !== 'blob:' && s !== 'data:') : sources),
      ].join(' '),
    )
    .join('; ');
}

// Records, from inside the page, what a user would notice while a form works: status changes
// with their time, a 10 ms timer's ticks, every keystroke, and the elapsed indicator's texts.
function startRecorder(page, statusId, elapsedId) {
  return page.evaluate(
    ([statusId, elapsedId]) => {
      const rec = (window.__rec = { statuses: [], ticks: [], keys: [], elapsed: new Set() });
      const status = document.getElementById(statusId);
      const elapsed = document.getElementById(elapsedId);
      new MutationObserver(() => rec.statuses.push([status.textContent, performance.now()])).observe(status, {
        childList: true,
        characterData: true,
        subtree: true,
      });
      new MutationObserver(() => rec.elapsed.add(elapsed.textContent)).observe(elapsed, {
        childList: true,
        characterData: true,
        subtree: true,
      });
      setInterval(() => rec.ticks.push(performance.now()), 10);
      document.addEventListener(
        'keydown',
        (e) => rec.keys.push([e.target.id, e.key, performance.now()]),
        true,
      );
    },
    [statusId, elapsedId],
  );
}

const holdNextAnswer = (page) => page.evaluate(HOLD);
const releaseAnswers = (page) => page.evaluate(RELEASE);

// What a form holds while it works: its fields (read-only), its buttons (disabled), its indicator.
const LOCK_FORM = {
  fields: ['vault-encrypt-message', 'vault-encrypt-password'],
  buttons: ['vault-encrypt-submit', ...HELD_BUTTONS],
  elapsedId: 'vault-encrypt-elapsed',
};
const OPEN_FORM = {
  fields: ['vault-decrypt-input', 'vault-decrypt-password'],
  buttons: ['vault-decrypt-submit'],
  elapsedId: 'vault-decrypt-elapsed',
};

function heldState(page, { fields, buttons, elapsedId }) {
  return page.evaluate(
    ([fields, buttons, elapsedId]) => {
      const $ = (id) => document.getElementById(id);
      return {
        readOnly: fields.map((id) => $(id).readOnly),
        disabled: buttons.map((id) => $(id)?.disabled ?? null),
        elapsedShown: !$(elapsedId).hidden && $(elapsedId).getClientRects().length > 0,
        elapsedRole: $(elapsedId).getAttribute('role'),
      };
    },
    [fields, buttons, elapsedId],
  );
}

export function registerWorkerTests(suite) {
  describe('crypto worker', () => {
    test('a strong seal leaves the page responsive: status at once, held inputs, ticks and typing arrive', async () => {
      const page = await suite.harness.openPage({ setup: (p) => p.addInitScript(holdAnswers) });
      await page.fill('#vault-encrypt-message', 'kept while the seal runs');
      await page.fill('#vault-encrypt-password', PHRASE);
      await page.click('#vault-lock-preset-strong');
      await startRecorder(page, 'vault-encrypt-status', 'vault-encrypt-elapsed');

      await holdNextAnswer(page);
      await page.click('#vault-encrypt-submit');
      assert.equal(await page.textContent('#vault-encrypt-status'), 'Encrypting...');
      assert.deepEqual(await heldState(page, LOCK_FORM), {
        readOnly: [true, true],
        disabled: [true, true, true, true, true, true, true],
        elapsedShown: true,
        elapsedRole: 'timer',
      });
      // A keystroke into a held field changes nothing; one into a field of the other tab arrives.
      await page.press('#vault-encrypt-message', 'y');
      await page.click('[data-app-tab="open"]');
      await page.press('#vault-decrypt-password', 'x');
      await page.click('[data-app-tab="lock"]');
      // The worker has answered and the elapsed time has counted up; then the answer goes on.
      await page.waitForFunction(
        () =>
          window.__answers.arrived.length > 0 &&
          [...window.__rec.elapsed].filter((t) => / s elapsed$/.test(t)).length >= 2,
      );
      await releaseAnswers(page);
      await page.waitForFunction(
        (t) => document.getElementById('vault-encrypt-status').textContent === t,
        LOCKED,
      );

      const rec = await page.evaluate(() => ({ ...window.__rec, elapsed: [...window.__rec.elapsed] }));
      const [[first, start], [last, end]] = [rec.statuses[0], rec.statuses.at(-1)];
      assert.deepEqual([first, last], ['Encrypting...', LOCKED]);
      const typed = rec.keys.find(([id, key]) => id === 'vault-decrypt-password' && key === 'x');
      assert.ok(typed && typed[2] > start && typed[2] < end, 'the keystroke was handled during the seal');
      assert.equal(await page.inputValue('#vault-decrypt-password'), 'x');
      // The page's own timer went on while the worker derived the key (the worker's marks).
      const [deriveStart, deriveEnd] = await page.evaluate(() =>
        ['dovro-op-worker-deriveStart', 'dovro-op-worker-deriveEnd'].map(
          (name) => performance.getEntriesByName(name).at(-1).startTime,
        ),
      );
      const ticks = rec.ticks.filter((t) => t > deriveStart && t < deriveEnd);
      assert.ok(ticks.length >= 3, `the page timer ticked during the derivation (${ticks.length} ticks)`);

      assert.deepEqual(await heldState(page, LOCK_FORM), {
        readOnly: [false, false],
        // Empty phrase after the seal: the strength gate holds "Lock it"; the rest is released.
        disabled: [true, false, false, false, false, false, false],
        elapsedShown: false,
        elapsedRole: 'timer',
      });
      const vault = JSON.parse(await page.textContent('#vault-encrypt-result-json'));
      assert.deepEqual([vault.kdf.opslimit, vault.kdf.memlimit], [4, 100663296]);
      assert.deepEqual(page.problems, []);
    });

    test('an open holds the box and the phrase, then releases them', async () => {
      await sodium.ready;
      globalThis.sodium = sodium;
      const engine = await import('../../ui/engine/index.js');
      const vault = engine.encryptVault({
        plaintext: 'opened off the page',
        password: PHRASE,
        mode: 'self',
        opslimit: 3,
        memlimit: 64 * 1024 * 1024,
      });
      const page = await suite.harness.openPage({ setup: (p) => p.addInitScript(holdAnswers) });
      await page.click('[data-app-tab="open"]');
      await page.fill('#vault-decrypt-input', engine.fileForm(vault));
      await page.fill('#vault-decrypt-password', PHRASE);
      await holdNextAnswer(page);
      await page.click('#vault-decrypt-submit');
      assert.equal(await page.textContent('#vault-decrypt-status'), 'Decrypting...');
      assert.deepEqual(await heldState(page, OPEN_FORM), {
        readOnly: [true, true],
        disabled: [true],
        elapsedShown: true,
        elapsedRole: 'timer',
      });
      await releaseAnswers(page);
      await page.locator('#vault-decrypt-status.app-status-ok').waitFor();
      assert.equal(await page.textContent('#vault-decrypt-result-text'), 'opened off the page');
      assert.deepEqual(await heldState(page, OPEN_FORM), {
        readOnly: [false, false],
        disabled: [false],
        elapsedShown: false,
        elapsedRole: 'timer',
      });
    });

    test('seal and open work under a served policy without blob: or data: scripts', async (t) => {
      if (servedOnly) return t.skip(servedOnly);
      const url = await suite.harness.serveWith({
        'Content-Security-Policy': await policyWithoutBlobOrData(),
      });
      const page = await suite.harness.openPage({ url });
      const violations = [];
      page.on('console', (m) => /Content Security Policy/i.test(m.text()) && violations.push(m.text()));
      await page.click('#vault-lock-preset-quick');
      await page.fill('#vault-encrypt-message', 'strict policy');
      await page.fill('#vault-encrypt-password', PHRASE);
      await page.click('#vault-encrypt-submit');
      await page.waitForFunction(
        (t) => document.getElementById('vault-encrypt-status').textContent === t,
        LOCKED,
      );
      const text = await page.textContent('#vault-encrypt-result-json');
      await page.click('[data-app-tab="open"]');
      await page.fill('#vault-decrypt-input', text);
      await page.fill('#vault-decrypt-password', PHRASE);
      await page.click('#vault-decrypt-submit');
      await page.locator('#vault-decrypt-status.app-status-ok').waitFor();
      assert.equal(await page.textContent('#vault-decrypt-result-text'), 'strict policy');
      assert.deepEqual(violations, []);
      assert.deepEqual(page.problems, []);
    });

    test('the next worker starts and readies its memory as the form is used; every operation ends its own worker', async () => {
      // Every worker the page starts, in order: when it started, the jobs it was given, whether it
      // was ended.
      const page = await suite.harness.openPage({
        setup: (p) =>
          p.addInitScript(() => {
            const Real = window.Worker;
            const log = (window.__workers = []);
            window.Worker = class extends Real {
              constructor(...args) {
                super(...args);
                this.record = { jobs: [], ended: false };
                log.push(this.record);
              }
              postMessage(message, ...rest) {
                this.record.jobs.push(message?.op ?? `warm ${message?.warm}`);
                return super.postMessage(message, ...rest);
              }
              terminate() {
                this.record.ended = true;
                return super.terminate();
              }
            };
          }),
      });
      const workers = () => page.evaluate(() => window.__workers.map((w) => ({ ...w })));
      // Ready alone starts none, so idle memory after start-up stays as it was.
      assert.deepEqual(await workers(), []);
      await page.click('#vault-lock-preset-quick');
      await page.fill('#vault-encrypt-message', 'prepared ahead');
      await page.waitForFunction(() => window.__workers.length === 1);
      await page.fill('#vault-encrypt-password', PHRASE);
      // The worker says when the memory it was told of is ready (the benchmark presses only then).
      const warmed = () =>
        page.evaluate(() => performance.getEntriesByName('dovro-worker-warmed').map((m) => m.detail));
      await page.waitForFunction(() => performance.getEntriesByName('dovro-worker-warmed').length > 0);
      assert.deepEqual(await warmed(), [{ bytes: 33554432 }]);
      await page.click('#vault-encrypt-submit');
      await page.waitForFunction(
        (t) => document.getElementById('vault-encrypt-status').textContent === t,
        LOCKED,
      );
      // The seal ran in the worker that was waiting, which is gone; typing the phrase had told it
      // the quick preset's memory before the seal itself. With nothing typed since, no other
      // worker holds memory.
      assert.deepEqual(await workers(), [{ jobs: ['warm 33554432', 'seal'], ended: true }]);
      // That word went with the worker: no worker is waiting now.
      assert.deepEqual(await warmed(), []);

      const text = await page.textContent('#vault-encrypt-result-json');
      await page.click('[data-app-tab="open"]');
      await page.fill('#vault-decrypt-input', text);
      await page.waitForFunction(() => window.__workers.length === 2);
      await page.fill('#vault-decrypt-password', PHRASE);
      await page.click('#vault-decrypt-submit');
      await page.locator('#vault-decrypt-status.app-status-ok').waitFor();
      assert.equal(await page.textContent('#vault-decrypt-result-text'), 'prepared ahead');
      // The memory the vault in the box asks for, read as the phrase was typed.
      assert.deepEqual((await workers()).slice(1), [{ jobs: ['warm 33554432', 'open'], ended: true }]);
      // The steps of the latest operation are on the page's timeline, in the order they happened
      // (the worker's by its own clock: allow the two clocks a millisecond).
      const steps = await page.evaluate(() =>
        Object.fromEntries(
          performance
            .getEntriesByType('mark')
            .filter((m) => m.name.startsWith('dovro-op-'))
            .map((m) => [m.name.slice('dovro-op-'.length), m.startTime]),
        ),
      );
      const order = ['submit', 'deferred', 'worker-jobStart', 'worker-deriveStart', 'worker-deriveEnd'];
      order.push('worker-jobEnd', 'answer', 'shown');
      for (let i = 1; i < order.length; i++) {
        assert.ok(steps[order[i - 1]] <= steps[order[i]] + 1, `${order[i - 1]} before ${order[i]}`);
      }
      assert.ok(steps['worker-created'] <= steps['worker-libraryReady'] + 1);
      assert.ok(steps['worker-libraryReady'] <= steps['worker-jobStart'] + 1);
      assert.deepEqual(page.problems, []);
    });

    const broken = [
      ['a worker script that is missing', { '/worker.js': null }],
      ['a worker that dies as it starts', { '/worker.js': "throw new Error('worker broke');" }],
    ];
    for (const [name, files] of broken) {
      test(`a failing worker is a failure on the status line and releases the form: ${name}`, async (t) => {
        if (servedOnly) return t.skip(servedOnly);
        const url = await suite.harness.serveWith({}, files);
        const page = await suite.harness.openPage({ url });
        await page.fill('#vault-encrypt-message', 'still here');
        await page.fill('#vault-encrypt-password', PHRASE);
        await page.click('#vault-lock-preset-quick');
        await page.click('#vault-encrypt-submit');
        await page.locator('#vault-encrypt-status.app-status-err').waitFor();
        assert.match(await page.textContent('#vault-encrypt-status'), /^Crypto worker failed: ./);
        assert.equal(await page.inputValue('#vault-encrypt-message'), 'still here');
        assert.deepEqual(await heldState(page, LOCK_FORM), {
          readOnly: [false, false],
          disabled: [false, false, false, false, false, false, false],
          elapsedShown: false,
          elapsedRole: 'timer',
        });
      });
    }
  });
}
