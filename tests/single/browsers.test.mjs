// dovro.html opened from file:// in Chromium and in Firefox ESR: it starts with no request,
// its policy holds, it seals at every preset in both modes with all three forms out, and it opens
// vaults from the engine and dovro-cli however they arrive. Vaults cross both ways.
import assert from 'node:assert/strict';
import dgram from 'node:dgram';
import http from 'node:http';
import { rm } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { HOLD, RELEASE, holdAnswers } from '../support/hold-answers.mjs';
import { cli, engine, FAST, scratch } from '../cli/support.mjs';
import { buildPage, pasteInto, settledStatus, startBrowser, waitForBadge, waitInPage } from './harness.mjs';

const files = scratch();
const PHRASE = 'crème brûlée 🍮 at dawn';
const MESSAGE = 'Grüße ✓ 🦊\r\nline two\ttab "quoted" \\ back\n';
// A text box gives back line breaks as LF only, so what is typed into the page has no CR.
const TYPED = MESSAGE.replace('\r\n', '\n');
const LOCK = 'vault-encrypt-status';
const OPEN = 'vault-decrypt-status';

let built;
before(async () => {
  built = await buildPage();
});
after(() => rm(built.dir, { recursive: true, force: true }));

// Records every copy the page makes and lets the browser's own write go on.
function recordCopies(page) {
  return page.evaluateOnNewDocument(() => {
    // Preload scripts also run in the blank page a tab starts with, which has no clipboard.
    if (typeof Clipboard === 'undefined') return;
    const own = Clipboard.prototype.writeText;
    window.__copied = [];
    Clipboard.prototype.writeText = function writeText(text) {
      window.__copied.push(text);
      return own.call(this, text);
    };
  });
}

async function seal(page, { mode, preset }) {
  await pasteInto(page, '#vault-encrypt-message', TYPED);
  await pasteInto(page, '#vault-encrypt-password', PHRASE);
  await page.click(`#vault-mode-${mode}`);
  await page.click(`#vault-lock-preset-${preset}`);
  await page.click('#vault-encrypt-submit');
  // An earlier vault neither saved nor copied: replacing it is asked first.
  const asked = await page.$eval('#vault-encrypt-replace', (el) => !el.classList.contains('vault-hidden'));
  if (asked) await page.click('#vault-encrypt-replace-yes');
}

async function openInPage(page, phrase = PHRASE) {
  await pasteInto(page, '#vault-decrypt-password', phrase);
  await page.click('#vault-decrypt-submit');
  return settledStatus(page, OPEN, 'Decrypting...');
}

/** Waits for the Open panel to say that the file `name` is in the box. */
function loadedStatus(page, name) {
  return waitInPage(
    page,
    `the Open panel to say ${name} is loaded`,
    (text) => document.getElementById('vault-decrypt-status').textContent === text,
    `Loaded ${name}. Now type the password.`,
  );
}

// A listener on this machine for both ways out: HTTP for a window, UDP for WebRTC's STUN packets.
async function outsideListener() {
  const heard = [];
  const server = http.createServer((request, response) => {
    heard.push(`http ${request.url}`);
    response.end('reached');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const udp = dgram.createSocket('udp4');
  udp.on('message', () => heard.push('udp'));
  await new Promise((resolve) => udp.bind(server.address().port, '127.0.0.1', resolve));
  return {
    port: server.address().port,
    heard,
    close: () => Promise.all([new Promise((r) => server.close(r)), new Promise((r) => udp.close(r))]),
  };
}

const FRAME_WAYS = ['append', 'appendChild', 'innerHTML', 'insertAdjacentHTML', 'outerHTML', 'range'];

/** Run in the page as an injected script would: every way out it can try. */
async function attackExits(port) {
  const base = `http://127.0.0.1:${port}`;
  const rtc = Object.getOwnPropertyNames(window).filter(
    (n) => /^(webkit|moz)?RTC/.test(n) && window[n] !== undefined,
  );
  try {
    window.RTCPeerConnection = Object;
  } catch {
    // A fixed value: the assignment throws in strict code.
  }
  try {
    delete window.RTCPeerConnection;
  } catch {
    // As above.
  }
  const restored = typeof window.RTCPeerConnection;
  const opened = [window.open(`${base}/window-open`)];
  try {
    window.open = () => 'replaced';
  } catch {
    // As above.
  }
  opened.push(window.open(`${base}/window-open-again`), document.open(`${base}/document-open`, '_blank', ''));
  const box = document.createElement('div');
  document.body.append(box);
  const ways = {
    append: () => box.append(document.createElement('iframe')),
    appendChild: () => box.appendChild(document.createElement('iframe')),
    innerHTML: () => (box.innerHTML = '<iframe></iframe>'),
    insertAdjacentHTML: () => box.insertAdjacentHTML('beforeend', '<iframe></iframe>'),
    outerHTML: () => (box.appendChild(document.createElement('span')).outerHTML = '<iframe></iframe>'),
    range: () => {
      const range = document.createRange();
      range.selectNodeContents(box);
      range.insertNode(document.createElement('iframe'));
    },
  };
  const frames = {};
  let peer = 'none';
  for (const [way, insert] of Object.entries(ways)) {
    insert();
    const frame = document.querySelector('iframe');
    frames[way] = { length: window.length, contentWindow: frame?.contentWindow ?? null };
    // The way the review's STUN packets left, if a frame lent its constructor.
    const Peer = window[0]?.RTCPeerConnection;
    if (Peer && peer === 'none') {
      const connection = new Peer({ iceServers: [{ urls: `stun:127.0.0.1:${port}` }] });
      connection.createDataChannel('out');
      await connection.setLocalDescription(await connection.createOffer());
      peer = 'made';
    }
    frame?.remove();
  }
  box.remove();
  let shadowTree = 'made';
  try {
    document.createElement('div').attachShadow({ mode: 'open' });
  } catch (error) {
    shadowTree = error.name;
  }
  return { rtc, restored, opened, frames, shadowTree, peer };
}

/** The three ways a vault reaches the Open panel. */
const ARRIVALS = {
  async chosen(page, { name, text }) {
    const input = await page.$('#vault-decrypt-file');
    await input.uploadFile(files.file(text, name));
    await loadedStatus(page, name);
  },
  async dropped(page, { name, text }) {
    await page.evaluate(
      (name, text) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([text], name, { type: 'application/json' }));
        const zone = document.getElementById('vault-decrypt-dropzone');
        zone.dispatchEvent(
          new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: transfer }),
        );
      },
      name,
      text,
    );
    await loadedStatus(page, name);
  },
  async pasted(page, { text }) {
    await pasteInto(page, '#vault-decrypt-input', text);
  },
};

/** One vault in each form, as the engine writes them. */
function engineForms(record) {
  const sheetName = engine.sheetFileName(new Date(record.created_at));
  return {
    file: { name: 'engine.vault.json', text: engine.fileForm(record) },
    sheet: {
      name: 'engine-recovery.txt',
      text: engine.buildRecoverySheet(record, sheetName, engine.computeEnvelopeId(record)),
    },
    text: { name: 'engine.txt', text: engine.vaultToText(record) },
  };
}

function cliVault(mode, flags) {
  const run = cli(
    ['seal', '--mode', mode, ...flags, '--opslimit', '1', '--memlimit', String(FAST.memlimit), '-'],
    {
      phrase: PHRASE,
      input: MESSAGE,
      files,
    },
  );
  assert.equal(run.status, 0, run.stderr);
  return run.stdout.toString('utf8');
}

for (const kind of ['chromium', 'firefox']) {
  describe(`dovro.html in ${kind}`, () => {
    let browser;
    before(async () => {
      browser = await startBrowser(kind, built.url);
    });
    after(() => browser?.close());

    test('a script in the page finds no WebRTC, opens no window and gets no frame to borrow them from', async () => {
      const listener = await outsideListener();
      try {
        const page = await browser.open();
        const tabs = (await browser.browser.pages()).length;
        const found = await page.evaluate(attackExits, listener.port);
        assert.deepEqual(found, {
          rtc: [],
          restored: 'undefined',
          opened: [null, null, null],
          frames: Object.fromEntries(FRAME_WAYS.map((way) => [way, { length: 0, contentWindow: null }])),
          shadowTree: 'NotSupportedError',
          peer: 'none',
        });
        assert.equal((await browser.browser.pages()).length, tabs, 'no new window or tab');
        assert.deepEqual(listener.heard, [], 'nothing reached the listener');
      } finally {
        await listener.close();
      }
    });

    test('starts from disk to Ready with no request, and its policy blocks injected scripts', async () => {
      const page = await browser.open();
      // Only the document itself was ever asked for; nothing was loaded from anywhere.
      assert.deepEqual(
        page.requests.filter((url) => url !== built.url),
        [],
      );
      assert.deepEqual(await page.evaluate(() => performance.getEntriesByType('resource').length), 0);
      const blocked = await page.evaluate(async () => {
        const violations = [];
        document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective));
        const script = document.createElement('script');
        script.textContent = 'window.__injected = true;';
        document.body.append(script);
        const handler = document.createElement('button');
        handler.setAttribute('onclick', 'window.__handled = true;');
        document.body.append(handler);
        handler.click();
        let fetched = 'no';
        await fetch('data:text/plain,hi').then(
          () => (fetched = 'yes'),
          () => {},
        );
        await new Promise((resolve) => setTimeout(resolve, 0));
        return {
          injected: window.__injected ?? false,
          handled: window.__handled ?? false,
          fetched,
          violations,
        };
      });
      assert.deepEqual([blocked.injected, blocked.handled, blocked.fetched], [false, false, 'no']);
      assert.ok(
        blocked.violations.some((d) => d.startsWith('script-src')),
        blocked.violations.join(),
      );
      assert.deepEqual(
        page.requests.filter((url) => url !== built.url),
        [],
      );
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('seals in both modes at every preset; all three forms open in the engine and dovro-cli', async () => {
      const page = await browser.open({
        before: async (p) => {
          await recordCopies(p);
          await p.evaluateOnNewDocument(holdAnswers);
        },
      });
      let opened = 0;
      for (const mode of ['self', 'share']) {
        for (const preset of ['quick', 'strong', 'vault']) {
          const label = `${mode} ${preset}`;
          // Never frozen: the page answers while the derivation runs in the worker (whose answer
          // is held until the page has been seen mid-seal).
          if (preset === 'vault') await page.evaluate(HOLD);
          await seal(page, { mode, preset });
          if (preset === 'vault') {
            const during = await page.evaluate(() => ({
              status: document.getElementById('vault-encrypt-status').textContent,
              held: document.getElementById('vault-encrypt-submit').disabled,
            }));
            assert.deepEqual(during, { status: 'Encrypting...', held: true }, label);
            await page.evaluate(RELEASE);
          }
          const status = await settledStatus(page, LOCK, 'Encrypting...');
          assert.equal(status.text, 'Locked! Save the box file and remember your secret phrase.', label);

          await page.click('#vault-download-btn');
          const file = await browser.downloaded(/\.vault\.json$/);
          await page.click('#vault-recovery-btn');
          const sheet = await browser.downloaded(/^vault-recovery-.*\.txt$/);
          await page.click('#vault-copy-btn');
          await waitInPage(page, 'the copied vault text', () => window.__copied.length > 0);
          const text = await page.evaluate(() => window.__copied.pop());
          assert.equal((await settledStatus(page, LOCK, status.text)).text, 'Copied vault text to clipboard');

          const record = engine.parseVaultInput(file.text);
          assert.deepEqual(
            [record.mode, record.kdf.opslimit],
            [mode, engine.LOCK_PRESETS[preset].opslimit],
            label,
          );
          assert.equal(file.text, await page.$eval('#vault-encrypt-result-json', (el) => el.textContent));
          assert.deepEqual(engine.parseVaultInput(sheet.text), record, label);
          assert.deepEqual(engine.parseVaultInput(text), record, label);
          // All three forms carry the same record; each is opened once somewhere (the engine's
          // Argon2id is the slow one, so it opens the quick ones and dovro-cli every one).
          if (preset === 'quick') {
            assert.equal(engine.decryptVault({ vault: record, password: PHRASE }), TYPED, label);
          }
          const form = [file.text, sheet.text, text][opened++ % 3];
          const run = cli(['open', '-'], { phrase: PHRASE, input: form, files });
          assert.equal(run.status, 0, `${label}: ${run.stderr}`);
          assert.equal(run.stdout.toString('utf8'), TYPED, label);
        }
      }
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('opens vaults from the engine and dovro-cli: a chosen file, a dropped file, pasted text', async () => {
      const fromEngine = engineForms(
        engine.encryptVault({ plaintext: MESSAGE, password: PHRASE, mode: 'share', ...FAST }),
      );
      const v1 = engine.encryptVaultV1({ plaintext: MESSAGE, password: PHRASE, mode: 'self', ...FAST });
      const cases = [
        ['engine file', 'chosen', fromEngine.file],
        ['engine sheet', 'dropped', fromEngine.sheet],
        ['engine line', 'pasted', fromEngine.text],
        ['engine version 1', 'pasted', { name: 'v1.vault.json', text: engine.fileForm(v1) }],
        ['cli file', 'dropped', { name: 'cli.vault.json', text: cliVault('self', []) }],
        ['cli sheet', 'chosen', { name: 'cli-recovery.txt', text: cliVault('share', ['--sheet']) }],
        ['cli line', 'pasted', { name: 'cli.txt', text: cliVault('self', ['--text']) }],
      ];
      const page = await browser.open();
      await page.click('#app-tab-open');
      for (const [label, arrival, vault] of cases) {
        await ARRIVALS[arrival](page, vault);
        assert.deepEqual(await openInPage(page), {
          text: 'Decrypted successfully',
          className: 'app-status app-status-ok',
        });
        assert.equal(await page.$eval('#vault-decrypt-result-text', (el) => el.textContent), MESSAGE, label);
      }
      // The same refusal as the engine's, word for word.
      await pasteInto(page, '#vault-decrypt-input', fromEngine.file.text);
      const wrong = await openInPage(page, 'not the phrase');
      assert.throws(
        () => engine.decryptVault({ vault: engine.parseVaultInput(fromEngine.file.text), password: 'x' }),
        {
          message: wrong.text,
        },
      );
      assert.equal(wrong.className, 'app-status app-status-err');
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('a refused copy leaves the vault text selected in a box, and says so', async () => {
      const page = await browser.open({
        before: (p) =>
          p.evaluateOnNewDocument(() => {
            if (typeof Clipboard === 'undefined') return;
            Clipboard.prototype.writeText = () =>
              Promise.reject(new DOMException('Denied', 'NotAllowedError'));
          }),
      });
      await seal(page, { mode: 'self', preset: 'quick' });
      const locked = await settledStatus(page, LOCK, 'Encrypting...');
      await page.click('#vault-copy-btn');
      const status = await settledStatus(page, LOCK, locked.text);
      assert.match(status.text, /^Could not copy: The browser does not let this page use the clipboard\./);
      const box = await page.evaluate(() => {
        const el = document.getElementById('app-copy-box');
        return {
          focused: document.activeElement === el,
          selected: el.value.slice(el.selectionStart, el.selectionEnd),
          hint: document.getElementById('app-copy-hint').textContent,
        };
      });
      assert.ok(box.focused);
      assert.match(box.hint, /^Copy: press Ctrl\+C/);
      assert.equal(
        engine.decryptVault({ vault: engine.parseVaultInput(box.selected), password: PHRASE }),
        TYPED,
      );
      // The next seal makes the box's text stale, so it goes.
      await seal(page, { mode: 'self', preset: 'quick' });
      await settledStatus(page, LOCK, 'Encrypting...');
      assert.equal(await page.$('#app-copy-box'), null);
      await page.close();
    });

    test('the opened message breaks lines between words, and inside a word only when it must', async () => {
      const long = 'x'.repeat(60);
      const record = engine.encryptVault({
        plaintext: `Door code 2580 at the blue gate ${long} ok`,
        password: PHRASE,
        mode: 'self',
        ...FAST,
      });
      const page = await browser.open();
      await page.click('#app-tab-open');
      await pasteInto(page, '#vault-decrypt-input', engine.fileForm(record));
      assert.equal((await openInPage(page)).text, 'Decrypted successfully');
      // Narrow enough that the text needs several lines; each word's letters share one line.
      const lines = await page.evaluate(() => {
        const box = document.getElementById('vault-decrypt-result-text');
        box.style.width = '9em';
        const text = box.firstChild;
        const tops = [];
        for (let i = 0; i < text.length; i += 1) {
          const range = document.createRange();
          range.setStart(text, i);
          range.setEnd(text, i + 1);
          tops.push(Math.round(range.getClientRects()[0]?.top ?? -1));
        }
        return { text: text.data, tops };
      });
      const words = [];
      let at = 0;
      for (const word of lines.text.split(' ')) {
        words.push({ word, lines: new Set(lines.tops.slice(at, at + word.length)).size });
        at += word.length + 1;
      }
      assert.deepEqual(
        words.filter((w) => w.word !== long && w.lines !== 1),
        [],
        'a short word was broken',
      );
      assert.ok(words.find((w) => w.word === long).lines > 1, 'the over-long word is broken to fit');
      assert.ok(new Set(lines.tops).size > 3, 'the text wraps');
      const shot = process.env.DOVRO_SCREENSHOT_DIR;
      if (shot) {
        const result = await page.$('#vault-decrypt-result');
        await result.screenshot({ path: `${shot}/wrap-${kind}.png` });
      }
      await page.close();
    });

    test('a browser without WebAssembly or workers is told so, and the forms stay disabled', async () => {
      for (const [missing, name] of [
        ['WebAssembly', 'WebAssembly'],
        ['Worker', 'Web Workers'],
      ]) {
        const page = await browser.open({
          ready: false,
          before: (p) => p.evaluateOnNewDocument((missing) => delete globalThis[missing], missing),
        });
        const badge = await waitForBadge(
          page,
          `This browser cannot run DOVRO: it has no ${name}. Encryption disabled.`,
        );
        assert.equal(badge, 'app-load-badge err');
        const disabled = await page.$$eval('#vault-encrypt-submit, #vault-decrypt-submit', (els) =>
          els.map((el) => el.disabled),
        );
        assert.deepEqual(disabled, [true, true]);
        await page.close();
      }
    });
  });
}
