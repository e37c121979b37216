// The hosted vault page (build/site/chat/) served over HTTP and HTTPS on 127.0.0.1, in Chromium
// with two phone screens and touch and in Firefox ESR: it starts to Ready, fits the screen,
// seals in both modes and opens all three forms; it is installable and, once opened, works with
// no server at all; a new release on the server is announced and taken only at the reload.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { engine, FAST } from '../engine/support.mjs';
import { scratch } from '../cli/support.mjs';
import { serveSite, throwawayCertificate } from './server.mjs';
import { qrCodePdf } from '../support/scan-pdf.mjs';
import {
  buildSignedSite,
  copySite,
  pasteInto,
  PROFILES,
  publishChanged,
  removeDir,
  screenshot,
  settledStatus,
  startProfile,
  waitForOfflineCopy,
  waitForReady,
  waitInPage,
} from './harness.mjs';

const files = scratch();
const PHRASE = 'tulip Ladder 7 ocean-brisk';
const MESSAGE = 'Grüße ✓ 🦊\nline two';
const LOCK = 'vault-encrypt-status';
const OPEN = 'vault-decrypt-status';
const UPDATE = 'A new version of this page is ready: reload to use it';

let site;
let tls;
let http;
let https;
before(async () => {
  site = await buildSignedSite();
  tls = await throwawayCertificate();
  http = await serveSite(site.siteDir);
  https = await serveSite(site.siteDir, { tls });
});
after(async () => {
  await http?.close();
  await https?.close();
  await removeDir(site.dir);
});

/** Style rules that show, hide or move something only under a hovering pointer. */
function hoverOnlyRules() {
  const found = [];
  const walk = (rules) => {
    for (const rule of rules) {
      if (rule.cssRules) walk(rule.cssRules);
      if (!rule.selectorText?.includes(':hover')) continue;
      for (const property of [
        'display',
        'visibility',
        'opacity',
        'position',
        'transform',
        'height',
        'width',
      ]) {
        if (rule.style.getPropertyValue(property)) found.push(`${rule.selectorText} { ${property} }`);
      }
    }
  };
  for (const sheet of document.styleSheets) walk(sheet.cssRules);
  return found;
}

/** Whether the page scrolls sideways, and every visible control smaller than 44 px. */
function layoutFaults() {
  const faults = [];
  const width = document.documentElement.clientWidth;
  if (document.documentElement.scrollWidth > width) {
    faults.push(`scrolls sideways: ${document.documentElement.scrollWidth} > ${width}`);
  }
  for (const el of document.querySelectorAll('button, label[role="button"], .app-tab, input, textarea')) {
    const box = el.getBoundingClientRect();
    if (box.width === 0 && box.height === 0) continue; // not displayed
    if (box.right > width + 0.5) {
      faults.push(`${el.id || el.className || el.tagName} reaches past the screen`);
    }
    if (box.width < 44 || box.height < 44) {
      faults.push(`${el.id || el.textContent.trim()} is ${Math.round(box.width)}x${Math.round(box.height)}`);
    }
  }
  return faults;
}

async function seal(target, page, mode) {
  await pasteInto(page, '#vault-encrypt-message', MESSAGE);
  await pasteInto(page, '#vault-encrypt-password', PHRASE);
  await target.press(page, `#vault-mode-${mode}`);
  await target.press(page, '#vault-lock-preset-quick');
  await target.press(page, '#vault-encrypt-submit');
  // The earlier vault was neither saved nor copied: replacing it is asked first.
  const asked = await page.$eval('#vault-encrypt-replace', (el) => !el.classList.contains('vault-hidden'));
  if (asked) await target.press(page, '#vault-encrypt-replace-yes');
  const status = await settledStatus(page, LOCK, 'Encrypting...');
  assert.equal(status.text, 'Locked! Save the box file and remember your secret phrase.', mode);
  return engine.parseVaultInput(await page.$eval('#vault-encrypt-result-json', (el) => el.textContent));
}

async function openText(target, page) {
  await pasteInto(page, '#vault-decrypt-password', PHRASE);
  await target.press(page, '#vault-decrypt-submit');
  const status = await settledStatus(page, OPEN, 'Decrypting...');
  assert.equal(status.text, 'Decrypted successfully');
  return page.$eval('#vault-decrypt-result-text', (el) => el.textContent);
}

for (const name of Object.keys(PROFILES)) {
  describe(`the site in ${name}`, () => {
    let target;
    before(async () => {
      target = await startProfile(name, { spki: tls.spki });
    });
    after(() => target?.close());

    for (const scheme of ['http', 'https']) {
      test(`over ${scheme}: Ready, fits the screen, seals in both modes, opens the three forms`, async () => {
        const base = (scheme === 'http' ? http : https).url;
        const page = await target.open(`${base}chat`);
        assert.equal(new URL(page.url()).pathname, '/chat/');
        const fields = await page.$$eval('#vault-encrypt-password, #vault-decrypt-password', (all) =>
          all.map((el) =>
            ['autocapitalize', 'autocorrect', 'spellcheck'].map((a) => el.getAttribute(a)).join(),
          ),
        );
        // "none" is the keyword every engine keeps as written (Firefox ESR 140 rewrites "off" to it).
        assert.deepEqual(fields, ['none,off,false', 'none,off,false']);
        assert.deepEqual(await page.evaluate(hoverOnlyRules), []);
        if (target.profile.viewport) {
          assert.deepEqual(await page.evaluate(layoutFaults), [], 'Lock panel');
          await screenshot(page, `site-${name}-lock`, { fullPage: true });
        }

        for (const mode of ['self', 'share']) {
          const record = await seal(target, page, mode);
          assert.equal(record.mode, mode);
          assert.equal(engine.decryptVault({ vault: record, password: PHRASE }), MESSAGE);
        }
        if (target.profile.viewport) assert.deepEqual(await page.evaluate(layoutFaults), [], 'Lock result');

        const record = engine.encryptVault({ plaintext: MESSAGE, password: PHRASE, mode: 'share', ...FAST });
        const sheet = engine.buildRecoverySheet(
          record,
          engine.sheetFileName(new Date(record.created_at)),
          engine.computeEnvelopeId(record),
        );
        await target.press(page, '#app-tab-open');
        // Picked: the file chooser, as a phone offers it.
        const input = await page.$('#vault-decrypt-file');
        await input.uploadFile(files.file(engine.fileForm(record), 'picked.vault.json'));
        await waitInPage(page, 'the picked file to load', () =>
          document.getElementById('vault-decrypt-status').textContent.startsWith('Loaded picked.vault.json'),
        );
        assert.equal(await openText(target, page), MESSAGE, 'picked file');
        // The PDF reader is asked for only once a PDF arrives; a scanner's PDF of the sheet's
        // code then opens.
        const reader = () => page.requests.filter((url) => /\/chat\/pdf(-worker)?\.js$/.test(url));
        assert.deepEqual(reader(), []);
        await input.uploadFile(await qrCodePdf(engine.vaultToText(record), files.dir, 'scan'));
        await waitInPage(page, 'the PDF to be read', () =>
          document.getElementById('vault-decrypt-status').textContent.startsWith('Loaded scan.pdf'),
        );
        assert.equal(await openText(target, page), MESSAGE, 'scanned PDF');
        assert.deepEqual(
          reader().map((url) => new URL(url).pathname),
          ['/chat/pdf.js', '/chat/pdf-worker.js'],
        );
        for (const [form, text] of [
          ['sheet', sheet],
          ['line', engine.vaultToText(record)],
        ]) {
          await pasteInto(page, '#vault-decrypt-input', text);
          assert.equal(await openText(target, page), MESSAGE, form);
        }
        // Everything the page asked for came from the site itself: no analytics, no other origin.
        const origin = new URL(base).origin;
        assert.ok(
          page.requests.some((url) => url.endsWith('/chat/chat.js')),
          page.requests.join(),
        );
        assert.deepEqual(
          page.requests.filter(
            (url) => !url.startsWith('data:') && !url.startsWith('blob:') && new URL(url).origin !== origin,
          ),
          [],
        );
        if (target.profile.viewport) {
          assert.deepEqual(await page.evaluate(layoutFaults), [], 'Open panel');
          await screenshot(page, `site-${name}-open`, { fullPage: true });
        }
        assert.deepEqual(page.problems, []);
        await page.close();
      });
    }

    test('a refused clipboard: the vault text is left selected in a box, and the panel says so', async () => {
      const page = await target.open(`${http.url}chat/`, {
        before: (p) =>
          p.evaluateOnNewDocument(() => {
            if (typeof Clipboard === 'undefined') return;
            Clipboard.prototype.writeText = () =>
              Promise.reject(new DOMException('Denied', 'NotAllowedError'));
          }),
      });
      const record = await seal(target, page, 'share');
      await target.press(page, '#vault-copy-btn');
      const status = await settledStatus(
        page,
        LOCK,
        'Locked! Save the box file and remember your secret phrase.',
      );
      // A phone has no copy key: the words say how a touch screen copies.
      const how = target.profile.viewport ? /touch and hold/ : /press Ctrl\+C/;
      assert.match(status.text, /^Could not copy: The browser does not let this page use the clipboard\./);
      assert.match(status.text, how);
      const box = await page.evaluate(() => {
        const el = document.getElementById('app-copy-box');
        return {
          focused: document.activeElement === el,
          selected: el.value.slice(el.selectionStart, el.selectionEnd),
          hint: document.getElementById('app-copy-hint').textContent,
        };
      });
      assert.match(box.hint, how);
      assert.ok(box.focused);
      assert.deepEqual(engine.parseVaultInput(box.selected), record);
      if (target.profile.viewport) assert.deepEqual(await page.evaluate(layoutFaults), [], 'copy box');
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('/verify: the record as a page, readable on the screen, its sums those of the files', async () => {
      const page = await target.open(`${https.url}verify`, { ready: false });
      assert.equal(new URL(page.url()).pathname, '/verify/');
      const record = await (await fetch(`${http.url}verify/record.json`)).json();
      const shown = await page.$$eval('tbody tr', (rows) =>
        rows.map((row) => [...row.cells].map((cell) => cell.textContent)),
      );
      assert.deepEqual(
        shown,
        record.files.map((f) => [`/${f.path}`, String(f.bytes), f.sha256]),
      );
      for (const name of ['chat.js', 'sodium.js']) {
        const served = Buffer.from(await (await fetch(`${http.url}chat/${name}`)).arrayBuffer());
        const sum = createHash('sha256').update(served).digest('hex');
        assert.equal(record.files.find((f) => f.path === `chat/${name}`).sha256, sum, name);
      }
      assert.match(await page.$eval('main', (el) => el.textContent), /signed \(Ed25519, detached\)/);
      if (target.profile.viewport) {
        assert.equal(
          await page.evaluate(
            () => document.documentElement.scrollWidth <= document.documentElement.clientWidth,
          ),
          true,
          'no sideways scrolling',
        );
        await screenshot(page, `site-${name}-verify`, { fullPage: true });
      }
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('installable; works offline once opened; a new release waits for the reload', async () => {
      const dir = await copySite(site.siteDir);
      let server = await serveSite(dir);
      const { port } = server;
      try {
        const page = await target.open(`${server.url}chat/`);
        // The page itself may fetch nothing (its policy says so): the manifest is read from here.
        const href = await page.$eval('link[rel="manifest"]', (link) => link.href);
        const manifest = await (await fetch(href)).json();
        assert.equal(manifest.display, 'standalone');
        for (const icon of manifest.icons) {
          const response = await fetch(new URL(icon.src, href));
          assert.equal(response.headers.get('content-type'), 'image/png', icon.src);
        }
        assert.ok(manifest.icons.some((icon) => icon.sizes === '512x512'));
        await waitForOfflineCopy(page);

        // Opened again with the server up: nothing is asked of it but the update check.
        server.requests.length = 0;
        await page.reload({ waitUntil: 'load' });
        await waitForReady(page);
        assert.deepEqual(
          server.requests.filter((p) => p !== '/chat/service-worker.js'),
          [],
          server.requests.join(),
        );

        // No server at all: the page still starts, seals (its worker is kept too) and opens.
        await server.close();
        await page.reload({ waitUntil: 'load' });
        await waitForReady(page);
        const record = await seal(target, page, 'self');
        await target.press(page, '#app-tab-open');
        await pasteInto(page, '#vault-decrypt-input', engine.fileForm(record));
        assert.equal(await openText(target, page), MESSAGE, 'offline');
        // The PDF reader was kept too.
        const input = await page.$('#vault-decrypt-file');
        await input.uploadFile(await qrCodePdf(engine.vaultToText(record), files.dir, 'offline-scan'));
        await waitInPage(page, 'the PDF to be read offline', () =>
          document.getElementById('vault-decrypt-status').textContent.startsWith('Loaded offline-scan.pdf'),
        );
        assert.equal(await openText(target, page), MESSAGE, 'offline PDF');
        await target.press(page, '#app-tab-lock');

        // A new release on the server, found by the update check while the page is in use.
        await publishChanged(dir, site.key.file, (fileName, bytes) =>
          fileName === 'index.html'
            ? Buffer.from(
                bytes
                  .toString('utf8')
                  .replace('XChaCha20-Poly1305 + Argon2id', 'XChaCha20-Poly1305 + Argon2id (2)'),
              )
            : null,
        );
        server = await serveSite(dir, { port });
        await pasteInto(page, '#vault-encrypt-message', 'still typing');
        await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
        await waitInPage(page, 'the update notice', () => !document.getElementById('app-update').hidden);
        assert.equal(await page.$eval('#app-update p', (el) => el.textContent), UPDATE);
        await screenshot(page, `site-${name}-update`);
        // Nothing changed under the person's hands: the old document, the typed text, a seal.
        const footer = () => page.$eval('.app-footer', (el) => el.textContent);
        assert.ok(!(await footer()).includes('(2)'));
        assert.equal(await page.$eval('#vault-encrypt-message', (el) => el.value), 'still typing');
        await seal(target, page, 'share');

        await Promise.all([
          page.waitForNavigation({ waitUntil: 'load' }),
          target.press(page, '#app-update-reload'),
        ]);
        await waitInPage(page, 'the new release', () =>
          document.querySelector('.app-footer')?.textContent.includes('(2)'),
        );
        await waitForReady(page);
        assert.equal(await page.$eval('#app-update', (el) => el.hidden), true);
        assert.deepEqual(page.problems, []);
        await page.close();
      } finally {
        await server.close();
        await removeDir(dir);
      }
    });
  });
}
