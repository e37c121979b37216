// Files dropped on the real window from another program: a small GTK drag source (drag_source.c,
// compiled here) offers them as text/uri-list the way a file manager does, and xdotool drags them
// onto the Open panel's drop zone with a real press, moves and release.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { closeApp, openApp, quietEnv, waitFor } from './webdriver.mjs';
import { xTools } from './desktop.mjs';

let display;
let session;
let dir;
let x;
let dragSource;

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dovro-drop-'));
  dragSource = path.join(dir, 'drag_source');
  const gtk = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0']).toString().trim();
  execFileSync('cc', [
    '-o',
    dragSource,
    new URL('./drag_source.c', import.meta.url).pathname,
    ...gtk.split(/\s+/),
  ]);
  ({ display, session } = await openApp());
  x = xTools(display);
  await session.click('[data-app-tab="open"]');
});

after(async () => {
  try {
    await closeApp(session);
  } finally {
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
  }
});

function file(name, bytes) {
  const target = path.join(dir, name);
  fs.writeFileSync(target, bytes);
  return target;
}

// Where an element's centre is on the X screen: the web view sits under the menu bar.
async function screenPoint(css) {
  const [px, py] = await session.execute(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect();
     return [window.screenX + r.x + r.width / 2,
             window.screenY + window.outerHeight - window.innerHeight + r.y + r.height / 2];`,
    css,
  );
  return [Math.round(px), Math.round(py)];
}

async function resetPanel() {
  await session.execute(`
    document.getElementById('vault-decrypt-input').value = 'before';
    const status = document.getElementById('vault-decrypt-status');
    status.textContent = ''; status.className = 'app-status';`);
}

const panel = () =>
  session.execute(`return {
    text: document.getElementById('vault-decrypt-input').value,
    status: document.getElementById('vault-decrypt-status').textContent,
    kind: document.getElementById('vault-decrypt-status').className,
    hover: document.getElementById('vault-decrypt-dropzone').classList.contains('vault-dropzone-hover'),
    url: location.href }`);

// Drags what the source offers (`args`) onto `css` and waits until the drag has ended.
async function drag(args, css = '#vault-decrypt-dropzone') {
  const source = spawn(dragSource, args, {
    env: { ...quietEnv, DISPLAY: display },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let said = '';
  source.stdout.on('data', (chunk) => (said += chunk));
  try {
    await waitFor(async () => said.includes('ready'), 20000, 'the drag source');
    await sleep(300);
    const [tx, ty] = await screenPoint(css);
    x('xdotool', 'mousemove', '40', '40', 'mousedown', '1');
    for (let step = 1; step <= 6; step++) {
      const f = step / 6;
      x(
        'xdotool',
        'mousemove',
        String(Math.round(40 + (tx - 40) * f)),
        String(Math.round(40 + (ty - 40) * f)),
      );
      await sleep(150);
    }
    await sleep(300);
    x('xdotool', 'mouseup', '1');
    await waitFor(async () => said.includes('finished'), 20000, 'the drag to end');
    await sleep(500);
  } finally {
    source.kill();
  }
}

test('a vault file dropped from another program loads into the vault text box', async () => {
  await resetPanel();
  const text = '{\n  "schema": "VASKEL-VAULT-V2",\n  "note": "dropped ✓"\n}';
  await drag([file('box.vault.json', text)]);
  const seen = await waitFor(
    async () => {
      const state = await panel();
      return state.status ? state : null;
    },
    20000,
    'the drop to load',
  );
  assert.equal(seen.text, text);
  assert.equal(seen.status, 'Loaded box.vault.json. Now type the password.');
  assert.equal(seen.kind, 'app-status app-status-info');
  assert.equal(seen.hover, false);
});

test('of two dropped files the first is loaded', async () => {
  await resetPanel();
  await drag([file('first.txt', 'ZMT-VAULT-V2.first'), file('second.txt', 'ZMT-VAULT-V2.second')]);
  const seen = await waitFor(
    async () => {
      const state = await panel();
      return state.status ? state : null;
    },
    20000,
    'the drop to load',
  );
  assert.equal(seen.text, 'ZMT-VAULT-V2.first');
  assert.equal(seen.status, 'Loaded first.txt. Now type the password.');
});

test('a non-UTF-8 file meets the same checks as a file dropped inside the page', async () => {
  const bytes = Buffer.from([0x7b, 0x22, 0xff, 0xfe, 0x22, 0x7d]); // {"<FF><FE>"}
  // What the page's own drop handling makes of these bytes, dropped from inside the page.
  await resetPanel();
  await session.execute(
    `
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(arguments[0])], 'bad.vault.json'));
    document.getElementById('vault-decrypt-dropzone').dispatchEvent(
      new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: transfer }));`,
    [...bytes],
  );
  const expected = await waitFor(
    async () => {
      const state = await panel();
      return state.status ? state : null;
    },
    20000,
    'the in-page drop',
  );

  await resetPanel();
  await drag([file('bad.vault.json', bytes)]);
  const seen = await waitFor(
    async () => {
      const state = await panel();
      return state.status ? state : null;
    },
    20000,
    'the drop to load',
  );
  assert.deepEqual(seen, expected);
});

test('a file over the size limit meets the same refusal as one dropped inside the page', async () => {
  const size = 9 * 1024 * 1024;
  // The box's text is summed up (length and ends): megabytes do not belong in a comparison.
  const summary = async () => {
    const state = await session.execute(`
      const text = document.getElementById('vault-decrypt-input').value;
      const status = document.getElementById('vault-decrypt-status');
      return { length: text.length, ends: text.slice(0, 8) + text.slice(-8),
               status: status.textContent, kind: status.className };`);
    return state.status ? state : null;
  };
  await resetPanel();
  await session.execute(
    `
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(arguments[0]).fill(0x61)], 'big.vault.json'));
    document.getElementById('vault-decrypt-dropzone').dispatchEvent(
      new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: transfer }));`,
    size,
  );
  const expected = await waitFor(summary, 20000, 'the in-page drop');
  assert.equal(expected.kind, 'app-status app-status-err');

  await resetPanel();
  await drag([file('big.vault.json', Buffer.alloc(size, 0x61))]);
  assert.deepEqual(await waitFor(summary, 20000, 'the drop to be refused'), expected);
});

test('dropped links and text load nothing and never navigate the window', async () => {
  await resetPanel();
  const before = await panel();
  await drag(['https://example.invalid/box.vault.json']);
  await drag(['--text', 'https://example.invalid/']);
  await drag(['--text', 'https://example.invalid/'], '#vault-decrypt-password');
  await sleep(500);
  const seen = await panel();
  assert.deepEqual({ ...seen, hover: false }, { ...before, hover: false });
  assert.equal(seen.hover, false);
  assert.equal(await session.get('/url'), 'dovro://localhost/index.html');
});
