// A message typed into the Lock panel must not stay behind in the app's own process (the window,
// not the web process) once it is sealed, nor an opened message once it is copied. The process's
// memory is read whole (through /proc) and searched for a marker in the message.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Session, pageReady, startDriver, startXvfb, stopAll, waitFor } from './webdriver.mjs';
import { exitRecorder } from './launch.mjs';
import { keysHandled, mainWindow, xTools } from './desktop.mjs';

const LOCKED = 'Locked! Save the box file and remember your secret phrase.';

let dir;
let app;
let session;
let pid;
let x;
let display;

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dovro-memory-'));
  fs.chmodSync(dir, 0o700);
  app = exitRecorder(dir);
  display = await startXvfb();
  x = xTools(display);
  const driver = await startDriver(display);
  session = await Session.start(driver, app.binary);
  await waitFor(() => pageReady(session), 60000, 'the page to be ready');
  pid = Number(fs.readFileSync(path.join(dir, 'status.pid'), 'utf8'));
});

after(async () => {
  try {
    await session?.end().catch(() => {});
    await stopAll();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

/**
 * Where `marker` (as UTF-8 and as UTF-16) is in the app process's memory, with the mapping's line
 * from /proc/PID/maps: every readable mapping, read through /proc/PID/mem, freed heap blocks
 * included.
 */
function whereInApp(marker) {
  const needles = [Buffer.from(marker, 'utf8'), Buffer.from(marker, 'utf16le')];
  const overlap = Math.max(...needles.map((n) => n.length)) - 1;
  const chunk = Buffer.alloc(1 << 20);
  const memory = fs.openSync(`/proc/${pid}/mem`, 'r');
  const copies = [];
  try {
    for (const line of fs.readFileSync(`/proc/${pid}/maps`, 'utf8').split('\n').filter(Boolean)) {
      const [range, perms] = line.split(' ');
      if (!perms.startsWith('r')) continue;
      const [start, end] = range.split('-').map((hex) => Number.parseInt(hex, 16));
      // Each read starts `overlap` bytes before the last one ended, so no copy is cut in two; a
      // copy that starts in those bytes is counted by the next read, which holds all of it too.
      const step = chunk.length - overlap;
      for (let at = start; at < end; at += step) {
        let got = 0;
        try {
          got = fs.readSync(memory, chunk, 0, Math.min(chunk.length, end - at), at);
        } catch {
          break; // a mapping the kernel will not read out ([vvar], say)
        }
        const seen = chunk.subarray(0, got);
        const last = at + got >= end || got < chunk.length;
        for (const needle of needles) {
          for (let i = seen.indexOf(needle); i >= 0; i = seen.indexOf(needle, i + 1)) {
            if (i < step || last) copies.push({ address: at + i, line });
          }
        }
        if (got < Math.min(chunk.length, end - at)) break;
      }
    }
  } finally {
    fs.closeSync(memory);
  }
  return copies;
}

/**
 * Types `text` into the page's focused field with real key presses, so that the text reaches the
 * app the way a user's does (a WebDriver command would carry it whole through the app process).
 */
async function typeByKeys(text) {
  const id = await waitFor(async () => mainWindow(x), 60000, 'the window');
  x('xdotool', 'mousemove', '--sync', '--window', id, '500', '400');
  await keysHandled(x, id, 'the window');
  x('xdotool', 'type', '--delay', '15', text);
  await keysHandled(x, id, 'the window');
}

// Only its length comes back, never the text: a reply with the text would pass through the app.
const lengthOf = (css) => session.execute('return document.querySelector(arguments[0]).value.length', css);

// Debian 13's WebKitGTK (2.54) no longer takes the switch that has it allocate through the C
// library, whose freed blocks the app wipes, as Debian 12's (2.50) does: there WebKit's own
// allocator keeps what it frees. Versions in between are taken to be like 2.54.
const [major, minor] = execFileSync('pkg-config', ['--modversion', 'webkit2gtk-4.1'], { encoding: 'utf8' })
  .split('.')
  .map(Number);
const ownAllocator = major > 2 || (major === 2 && minor > 50);
const left = ownAllocator && { todo: "WebKit's own allocator keeps freed copies in this WebKitGTK" };

// With every key the web view sends this process the text around the caret (for the input
// method); freed, each copy would stay until its space is reused.
test('a typed and sealed message leaves no copy in the app process', { ...left }, async () => {
  const marker = `mark${randomBytes(6).toString('hex')}`;
  const message = `the ${marker} message`;
  await session.click('#vault-encrypt-message');
  await typeByKeys(message);
  assert.equal(await lengthOf('#vault-encrypt-message'), message.length, 'typed into the message box');
  await session.type('#vault-encrypt-password', 'correct horse battery staple');
  await session.click('#vault-lock-preset-quick');
  await session.click('#vault-encrypt-submit');
  await session.waitForText('#vault-encrypt-status', LOCKED);
  assert.deepEqual(
    whereInApp(marker).map(({ line }) => line),
    [],
  );
});

test(
  'an opened message copied with "Copy message" leaves no copy once the clipboard moves on',
  { ...left },
  async () => {
    const marker = `mark${randomBytes(6).toString('hex')}`;
    const message = `the ${marker} message`;
    const phrase = 'correct horse battery staple';
    await session.execute(
      "document.getElementById('vault-encrypt-submit').scrollIntoView({ block: 'center' })",
    );
    await session.click('#vault-encrypt-message');
    await typeByKeys(message);
    await session.type('#vault-encrypt-password', phrase);
    await session.click('#vault-encrypt-submit');
    await session.waitForText('#vault-encrypt-status', LOCKED);
    const vaultText = await session.text('#vault-encrypt-result-json');

    await session.click('#app-tab-open');
    await session.execute(
      `const box = document.getElementById('vault-decrypt-input');
     box.value = arguments[0];
     box.dispatchEvent(new Event('input', { bubbles: true }));`,
      vaultText,
    );
    await session.type('#vault-decrypt-password', phrase);
    await session.click('#vault-decrypt-submit');
    await session.waitForText('#vault-decrypt-status', 'Decrypted successfully');
    await session.click('#vault-decrypt-copy-btn');
    await session.waitForText('#vault-decrypt-status', 'Copied; the clipboard is cleared in 30 s');
    // While the app owns the clipboard it holds the text for whoever pastes; another program's copy
    // takes that over.
    const other = spawn('xclip', ['-selection', 'clipboard', '-quiet'], {
      env: { ...process.env, DISPLAY: display },
    });
    try {
      other.stdin.end('something else');
      await waitFor(
        async () => x('xclip', '-selection', 'clipboard', '-o') === 'something else',
        60000,
        'the other copy',
      );
      assert.deepEqual(
        whereInApp(marker).map(({ line }) => line),
        [],
      );
    } finally {
      other.kill();
    }
  },
);
