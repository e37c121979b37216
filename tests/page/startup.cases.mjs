// Start-up: the static starting state, readiness, start-up failures, tabs, and the served policy.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, test } from 'node:test';

import identity from '../../ui/identity.json' with { type: 'json' };
import { servedOnly } from './harness.mjs';

const WEAK_TITLE = 'Phrase is too weak. Use 4+ random words or the generator button.';

// Every identifier the scripts rely on; each must be in the page exactly once.
const IDS = [
  'vault-load-status',
  'app-panel-lock',
  'app-panel-open',
  'vault-encrypt-form',
  'vault-encrypt-message',
  'vault-mode-self',
  'vault-mode-share',
  'vault-mode-headline',
  'vault-mode-helper',
  'vault-pw-generate',
  'vault-encrypt-password',
  'vault-pw-strength',
  'vault-pw-hint',
  'vault-lock-preset-quick',
  'vault-lock-preset-strong',
  'vault-lock-preset-vault',
  'vault-encrypt-submit',
  'vault-encrypt-status',
  'vault-encrypt-result',
  'vault-download-btn',
  'vault-recovery-btn',
  'vault-copy-btn',
  'vault-encrypt-result-envelope-id',
  'vault-encrypt-result-json',
  'vault-knob-nonce-value',
  'vault-regen-nonce',
  'vault-knob-salt-value',
  'vault-regen-salt',
  'vault-decrypt-form',
  'vault-decrypt-dropzone',
  'vault-decrypt-file',
  'vault-decrypt-input',
  'vault-decrypt-password',
  'vault-decrypt-submit',
  'vault-decrypt-status',
  'vault-decrypt-result',
  'vault-decrypt-result-text',
  'vault-decrypt-result-meta',
];

async function isShown(page, selector) {
  return page.locator(selector).isVisible();
}

async function snapshotStart(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const css = (el) => getComputedStyle(el);
    return {
      badge: [$('vault-load-status').textContent, $('vault-load-status').className],
      dot: getComputedStyle($('vault-load-status'), '::before').backgroundColor,
      tabs: [...document.querySelectorAll('.app-tab')].map((t) => [t.textContent, t.className]),
      lockSubmit: $('vault-encrypt-submit').disabled,
      openSubmit: $('vault-decrypt-submit').disabled,
      label: document.querySelector('.vault-pw-strength-label').textContent,
      fillWidth: css(document.querySelector('.vault-pw-strength-fill')).width,
      mode: [...document.querySelectorAll('.vault-mode-active')].map((e) => e.id),
      preset: [...document.querySelectorAll('.vault-preset-active')].map((e) => e.id),
      envelope: $('vault-encrypt-result-envelope-id').textContent,
      productLine: [
        css(document.querySelector('h1 span')).fontSize,
        css(document.querySelector('h1 span')).color,
      ],
      footer: document.querySelector('.app-footer').textContent,
      hiddenWiring: [...document.querySelectorAll('.app-hidden-wiring')].every(
        (e) => e.offsetParent === null && e.getClientRects().length === 0,
      ),
    };
  });
}

export function registerStartupTests(suite) {
  describe('start-up', () => {
    test('without the scripts the markup alone gives the complete starting state', async (t) => {
      if (servedOnly) return t.skip(servedOnly);
      const page = await suite.harness.openPage({
        ready: false,
        setup: (p) => p.route(/\.js$/, (route) => route.abort()),
      });
      const ids = await page.evaluate(
        (ids) => ids.filter((id) => document.querySelectorAll(`[id="${id}"]`).length !== 1),
        IDS,
      );
      assert.deepEqual(ids, [], 'identifiers missing or repeated');

      const start = await snapshotStart(page);
      assert.deepEqual(start.badge, ['Starting up...', 'app-load-badge']);
      assert.equal(start.dot, 'rgb(154, 103, 0)', 'amber dot');
      assert.deepEqual(start.tabs, [
        ['Lock a message', 'app-tab app-tab-active'],
        ['Open a vault', 'app-tab'],
      ]);
      assert.equal(start.lockSubmit, true);
      assert.equal(start.openSubmit, true);
      assert.equal(start.label, '(empty)');
      assert.equal(start.fillWidth, '0px');
      assert.deepEqual(start.mode, ['vault-mode-self']);
      assert.deepEqual(start.preset, ['vault-lock-preset-strong']);
      assert.equal(start.envelope, '(computing...)');
      // The nonce-bearing style element carries the product line's look.
      assert.deepEqual(start.productLine, ['11.2px', 'rgb(133, 144, 162)']);
      assert.equal(start.footer, `DOVRO v${identity.version}\u00a0·\u00a0XChaCha20-Poly1305 + Argon2id`);
      assert.equal(start.hiddenWiring, true);

      assert.equal(await isShown(page, '#app-panel-lock'), true);
      for (const hidden of [
        '#app-panel-open',
        '#vault-encrypt-result',
        '#vault-decrypt-result',
        '#vault-encrypt-status',
        '#vault-decrypt-status',
        '#vault-decrypt-file',
      ]) {
        assert.equal(await isShown(page, hidden), false, `${hidden} shown`);
      }
      // Nothing is wired: the tabs stay put.
      await page.click('[data-app-tab="open"]');
      assert.equal(await isShown(page, '#app-panel-open'), false);
    });

    test('readiness enables Open, gates Lock, writes the badge and focuses the message', async () => {
      const page = await suite.harness.openPage();
      const state = await page.evaluate(() => {
        const $ = (id) => document.getElementById(id);
        return {
          badge: [$('vault-load-status').textContent, $('vault-load-status').className],
          dot: getComputedStyle($('vault-load-status'), '::before').backgroundColor,
          open: $('vault-decrypt-submit').disabled,
          lock: [$('vault-encrypt-submit').disabled, $('vault-encrypt-submit').title],
          label: document.querySelector('.vault-pw-strength-label').textContent,
          hint: $('vault-pw-hint').textContent,
          nonce: $('vault-knob-nonce-value').textContent,
          salt: $('vault-knob-salt-value').textContent,
          headline: $('vault-mode-headline').textContent,
          helper: $('vault-mode-helper').textContent,
        };
      });
      assert.deepEqual(state.badge, ['Ready', 'app-load-badge ready']);
      assert.equal(state.dot, 'rgb(13, 122, 79)');
      assert.equal(state.open, false);
      assert.deepEqual(state.lock, [true, WEAK_TITLE]);
      assert.equal(state.label, '(empty)');
      assert.equal(state.hint, '');
      assert.match(state.nonce, /^[A-Za-z0-9_-]{32}$/);
      assert.match(state.salt, /^[A-Za-z0-9_-]{22}$/);
      assert.equal(state.headline, 'Encrypt a note for yourself');
      assert.match(state.helper, /^Type a message and a password\./);
      await page.waitForFunction(() => document.activeElement?.id === 'vault-encrypt-message');
      assert.deepEqual(page.problems, []);
    });

    test('a focus chosen while the page starts up is kept at Ready', async (t) => {
      if (servedOnly) return t.skip(servedOnly);
      // The crypto library is held back, so the choice is surely made before readiness.
      let release;
      const held = new Promise((resolve) => (release = resolve));
      const page = await suite.harness.openPage({
        ready: false,
        waitUntil: 'commit',
        setup: (p) =>
          p.route('**/sodium.js', async (route) => {
            await held;
            await route.continue();
          }),
      });
      await page.focus('#app-tab-open');
      release();
      await page.locator('#vault-load-status.ready').waitFor();
      // The page looks for readiness every 100 ms; a timer due later fires after its next look.
      const active = await page.evaluate(
        () => new Promise((r) => setTimeout(() => r(document.activeElement?.id), 250)),
      );
      assert.equal(active, 'app-tab-open');
    });

    test('the Loading state is on screen before the crypto library runs', async (t) => {
      if (servedOnly) return t.skip(servedOnly);
      // The animation frames drawn while the badge said Loading. A frame's callbacks run just
      // before it is drawn, so a frame counted here has been drawn by the page's next task.
      const countLoadingFrames = () => {
        globalThis.loadingFrames = [];
        const frame = (at) => {
          const badge = document.getElementById('vault-load-status');
          if (badge?.textContent === 'Loading crypto module...') globalThis.loadingFrames.push(at);
          if (globalThis.loadingFrames.length < 2) requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
      };
      // What the page showed, and how many Loading frames it had drawn, when the library began to
      // run: its parsing and wasm compiling hold the page's thread, so the user sees whatever was
      // drawn before.
      const probe =
        'globalThis.seenByLibrary = { badge: document.getElementById("vault-load-status").textContent, ' +
        'loadingFrames: globalThis.loadingFrames.length };\n';
      const page = await suite.harness.openPage({
        setup: async (p) => {
          await p.addInitScript(countLoadingFrames);
          await p.route('**/sodium.js', async (route) => {
            const response = await route.fetch();
            await route.fulfill({ response, body: probe + (await response.text()) });
          });
        },
      });
      const seen = await page.evaluate(() => globalThis.seenByLibrary);
      assert.equal(seen.badge, 'Loading crypto module...');
      assert.ok(
        seen.loadingFrames >= 1,
        `Loading frames drawn before the library ran: ${seen.loadingFrames}`,
      );
      // The self-test, which holds the thread longer, waits until the frame after that one has come.
      const frames = await page.evaluate(() => ({
        loading: globalThis.loadingFrames,
        selfTest: performance.getEntriesByName('self-test-start')[0]?.startTime,
      }));
      assert.equal(frames.loading.length, 2, 'two frames drawn with the Loading state');
      assert.ok(frames.selfTest >= frames.loading[1], JSON.stringify(frames));
      assert.deepEqual(page.problems, []);
    });

    const failures = [
      {
        name: 'crypto library absent',
        sodium: null,
        badge: 'Crypto library failed to load. Refresh and try again.',
      },
      {
        name: 'readiness rejected',
        sodium: 'var sodium = { ready: Promise.reject(new Error("wasm refused")) };',
        badge: 'Crypto module init error: wasm refused',
      },
      {
        name: 'readiness rejected without a message',
        sodium: 'var sodium = { ready: Promise.reject("no memory") };',
        badge: 'Crypto module init error: no memory',
      },
      {
        name: 'self-test fails',
        sodium: 'var sodium = { ready: Promise.resolve() };',
        badge: 'Self-test failed: Crypto library not loaded. Encryption disabled.',
      },
    ];
    for (const failure of failures) {
      test(`start-up failure leaves both forms disabled: ${failure.name}`, async (t) => {
        if (servedOnly) return t.skip(servedOnly);
        const page = await suite.harness.openPage({
          ready: false,
          setup: (p) =>
            p.route('**/sodium.js', (route) =>
              failure.sodium === null
                ? route.abort()
                : route.fulfill({ contentType: 'text/javascript', body: failure.sodium }),
            ),
        });
        await page.locator('#vault-load-status.err').waitFor();
        assert.equal(await page.textContent('#vault-load-status'), failure.badge);
        assert.equal(await page.isDisabled('#vault-encrypt-submit'), true);
        assert.equal(await page.isDisabled('#vault-decrypt-submit'), true);
        // Controls wired only at readiness do nothing.
        await page.click('#vault-mode-share');
        assert.equal(await page.getAttribute('#vault-mode-share', 'class'), 'app-mode-btn');
        // The tabs belong to the host bridge script and work regardless.
        await page.click('[data-app-tab="open"]');
        assert.equal(await isShown(page, '#app-panel-open'), true);
        assert.equal(await isShown(page, '#app-panel-lock'), false);
      });
    }

    test('tabs switch panels, expose the selection and keep every panel state', async () => {
      const page = await suite.harness.openPage();
      await page.fill('#vault-encrypt-message', 'kept across tabs');
      await page.click('[data-app-tab="open"]');
      await page.fill('#vault-decrypt-input', 'not a vault');
      await page.fill('#vault-decrypt-password', 'any phrase');
      await page.click('#vault-decrypt-submit');
      await page.locator('#vault-decrypt-status.app-status-err').waitFor();

      const selection = () =>
        page.evaluate(() =>
          [...document.querySelectorAll('.app-tab')].map((t) => [
            t.getAttribute('data-app-tab'),
            t.classList.contains('app-tab-active'),
            t.getAttribute('aria-selected'),
            t.getAttribute('aria-controls'),
          ]),
        );
      assert.deepEqual(await selection(), [
        ['lock', false, 'false', 'app-panel-lock'],
        ['open', true, 'true', 'app-panel-open'],
      ]);

      // Back to Lock with the keyboard.
      await page.focus('[data-app-tab="open"]');
      await page.keyboard.press('ArrowLeft');
      assert.equal(await isShown(page, '#app-panel-lock'), true);
      assert.equal(await isShown(page, '#app-panel-open'), false);
      assert.deepEqual(
        (await selection()).map((row) => row[2]),
        ['true', 'false'],
      );
      assert.equal(await page.inputValue('#vault-encrypt-message'), 'kept across tabs');

      await page.click('[data-app-tab="open"]');
      assert.equal(await page.inputValue('#vault-decrypt-input'), 'not a vault');
      assert.equal(await page.inputValue('#vault-decrypt-password'), 'any phrase');
      assert.equal(await isShown(page, '#vault-decrypt-status'), true);
      assert.match(await page.textContent('#vault-decrypt-status'), /^Could not parse vault/);
    });

    test('the tab switcher scrolls the panel scroller back to the top', async () => {
      const page = await suite.harness.openPage({ viewport: { width: 520, height: 460 } });
      const scrolled = await page.evaluate(() => {
        const wrap = document.querySelector('.app-panel-wrap');
        wrap.scrollTop = 400;
        return wrap.scrollTop;
      });
      assert.ok(scrolled > 0, 'the Lock panel overflows a small window');
      await page.click('[data-app-tab="lock"]');
      assert.equal(await page.evaluate(() => document.querySelector('.app-panel-wrap').scrollTop), 0);
      // Header, tabs and footer stay in the window at the smallest size.
      const box = await page.locator('.app-footer').boundingBox();
      assert.ok(box.y + box.height <= 460, 'footer inside the window');
    });

    test('under the served policy (style nonce, no inline styles) the looks still apply', async (t) => {
      if (servedOnly) return t.skip(servedOnly);
      const { harness } = suite;
      const policy = JSON.parse(await readFile(path.resolve('ui/policy.json'), 'utf8'));
      const header = policy.directives
        .map(([name, sources]) =>
          name === 'style-src'
            ? `style-src 'self' 'nonce-t3st' 'unsafe-inline'`
            : [name, ...sources].join(' '),
        )
        .join('; ');
      const html = (await readFile(path.join(harness.pageDir, 'index.html'), 'utf8')).replaceAll(
        '__DOVRO_STYLE_NONCE__',
        't3st',
      );
      const page = await harness.openPage({
        setup: async (p) => {
          await p.addInitScript(() => {
            window.__violations = [];
            document.addEventListener('securitypolicyviolation', (e) =>
              window.__violations.push(`${e.violatedDirective} ${e.blockedURI}`),
            );
          });
          await p.route(/\/(index\.html)?$/, (route) =>
            route.fulfill({
              contentType: 'text/html; charset=utf-8',
              headers: { 'Content-Security-Policy': header },
              body: html,
            }),
          );
        },
      });
      await page.fill('#vault-encrypt-password', 'tiger-lamp-river');
      const looks = await page.evaluate(() => ({
        product: getComputedStyle(document.querySelector('h1 span')).fontSize,
        meta: getComputedStyle(document.getElementById('vault-decrypt-result-meta')).fontSize,
        fill: document.querySelector('.vault-pw-strength-fill').style.width,
        violations: window.__violations,
      }));
      assert.deepEqual(looks, { product: '11.2px', meta: '11.84px', fill: '71%', violations: [] });
    });
  });
}
