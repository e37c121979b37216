// Files dropped on the real window from another program: a small GTK drag source (drag_source.c,
// compiled here) offers them as text/uri-list the way a file manager does, and xdotool drags them
// onto the Open panel's drop zone with a real press, moves and release.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { waitFor } from './webdriver.mjs';
import { launchForFile } from './launch.mjs';
import { buildDragSource, dragOnto } from './drag.mjs';
import { PAGE } from '../support/page.mjs';

let dragSource;

const app = launchForFile({
  folder: 'dovro-drop-',
  prepare: (dir) => {
    dragSource = buildDragSource(dir);
  },
  started: ({ session }) => session.click('[data-app-tab="open"]'),
});

const FOLDER = Symbol('folder');

// A file to drop; a `FOLDER` content makes a folder of that name, which no one can read as a file.
function file(name, bytes) {
  const target = path.join(app.dir, name);
  if (bytes === FOLDER) fs.mkdirSync(target, { recursive: true });
  else fs.writeFileSync(target, bytes);
  return target;
}

async function resetPanel() {
  await app.session.execute(`
    document.getElementById('${PAGE.decryptInput}').value = 'before';
    const status = document.getElementById('${PAGE.decryptStatus}');
    status.textContent = ''; status.className = 'app-status';`);
}

const PAGE_URL = 'dovro://localhost/index.html';
const SCREENSHOTS = new URL('../../build/screenshots/', import.meta.url).pathname;
fs.mkdirSync(SCREENSHOTS, { recursive: true });

// What the Open panel shows. A long box text is summed up (length and ends): megabytes do not
// belong in a comparison.
const panel = () =>
  app.session.execute(`
    const text = document.getElementById('${PAGE.decryptInput}').value;
    const status = document.getElementById('${PAGE.decryptStatus}');
    return {
      text: text.length > 1024 ? { length: text.length, ends: text.slice(0, 8) + text.slice(-8) } : text,
      status: status.textContent,
      kind: status.className,
      hover: document.getElementById('${PAGE.decryptDropzone}').classList.contains('vault-dropzone-hover'),
      url: location.href };`);

// Waits until a drop has put its outcome on the status line (past the shell's "Loading NAME…"
// while it reads the file), and returns the panel then.
const settled = (what) =>
  waitFor(
    async () => {
      const state = await panel();
      return state.status && !state.status.startsWith('Loading ') ? state : null;
    },
    20000,
    what,
  );

// Drags what the source offers (`args`) onto `css`; returns what the window chose.
const drag = (args, css = `#${PAGE.decryptDropzone}`) => dragOnto(app, dragSource, args, css);

// A file's bytes: given as they are, or `size` bytes of `fill` (too many to pass to the page).
const bytesOf = (content) =>
  typeof content === 'string' || Buffer.isBuffer(content) || content === FOLDER
    ? content
    : Buffer.alloc(content.size, content.fill);

// The same file dropped inside the page, through the drop zone's own handling.
async function dropInPage(name, content) {
  await app.session.execute(
    `const [name, content] = arguments;
    const bytes = Array.isArray(content)
      ? new Uint8Array(content)
      : new Uint8Array(content.size).fill(content.fill);
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], name));
    document.getElementById('${PAGE.decryptDropzone}').dispatchEvent(
      new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: transfer }));`,
    name,
    Buffer.isBuffer(content) ? [...content] : content,
  );
}

// Each case drops `files` (name: content) from the other program together; the panel then shows
// `loads` (the first file's text and its status line), or, for a file the panel refuses, exactly
// the refusal the same file gets when dropped inside the page.
const VAULT_TEXT = '{\n  "schema": "VASKEL-VAULT-V2",\n  "note": "dropped ✓"\n}';
const DROPS = [
  {
    name: 'a vault file dropped from another program loads into the vault text box',
    files: { 'box.vault.json': VAULT_TEXT },
    loads: { text: VAULT_TEXT, status: 'Loaded box.vault.json. Now type the password.' },
  },
  {
    name: 'of two dropped files the first is loaded',
    files: { 'first.txt': 'ZMT-VAULT-V2.first', 'second.txt': 'ZMT-VAULT-V2.second' },
    loads: { text: 'ZMT-VAULT-V2.first', status: 'Loaded first.txt. Now type the password.' },
  },
  {
    name: 'a non-UTF-8 file meets the same checks as a file dropped inside the page',
    files: { 'bad.vault.json': Buffer.from([0x7b, 0x22, 0xff, 0xfe, 0x22, 0x7d]) }, // {"<FF><FE>"}
  },
  {
    name: 'a file over the size limit meets the same refusal as one dropped inside the page',
    files: { 'big.vault.json': { size: 9 * 1024 * 1024, fill: 0x61 } },
  },
  {
    name: 'a dropped file the window cannot read says so and keeps the box as it was',
    files: { 'folder.vault.json': FOLDER },
    loads: { text: 'before', status: 'Could not read file', kind: 'app-status app-status-err' },
  },
];

for (const { name, files, loads } of DROPS) {
  test(name, async () => {
    const [first, content] = Object.entries(files)[0];
    let expected;
    if (loads) {
      expected = { kind: 'app-status app-status-info', ...loads, hover: false, url: PAGE_URL };
    } else {
      await resetPanel();
      await dropInPage(first, content);
      expected = await settled('the in-page drop');
      assert.equal(expected.kind, 'app-status app-status-err');
    }
    await resetPanel();
    const action = await drag(
      Object.entries(files).map(([fileName, bytes]) => file(fileName, bytesOf(bytes))),
    );
    assert.deepEqual(await settled('the drop to settle'), expected);
    assert.equal(action, 'copy', 'the other program keeps its file');
  });
}

const selectedTab = () =>
  app.session.execute(`return document.querySelector('.app-tab[aria-selected="true"]').dataset.appTab`);

// Beside the drop zone: on the Lock panel's message box, and on the vault text box itself, whose
// own drop would insert the file's address into the text.
test('a file dropped anywhere on the window shows the Open panel and loads it as a copy', async () => {
  const dropped = file('anywhere.vault.json', VAULT_TEXT);
  const loaded = {
    text: VAULT_TEXT,
    status: 'Loaded anywhere.vault.json. Now type the password.',
    kind: 'app-status app-status-info',
    hover: false,
    url: PAGE_URL,
  };
  try {
    await app.session.click(`#${PAGE.tabLock}`);
    await app.session.execute(`document.getElementById('${PAGE.encryptMessage}').value = 'kept'`);
    await resetPanel();
    assert.equal(await drag([dropped], `#${PAGE.encryptMessage}`), 'copy');
    assert.deepEqual(await settled('the drop on the Lock panel'), loaded);
    assert.equal(await selectedTab(), 'open');
    app.x('import', '-window', 'root', path.join(SCREENSHOTS, 'drop-on-lock-panel.png'));
    assert.equal(
      await app.session.execute(`return document.getElementById('${PAGE.encryptMessage}').value`),
      'kept',
      'the message box under the drop is untouched',
    );

    await resetPanel();
    assert.equal(await drag([dropped], `#${PAGE.decryptInput}`), 'copy');
    assert.deepEqual(await settled('the drop on the vault text box'), loaded);
  } finally {
    await app.session.click(`#${PAGE.tabOpen}`);
  }
});

test('text dragged from another program into the vault text box still inserts as text', async () => {
  await resetPanel();
  await drag(['--text', 'ZMT-VAULT-V2.dragged'], `#${PAGE.decryptInput}`);
  await waitFor(
    async () => (await panel()).text.includes('ZMT-VAULT-V2.dragged'),
    20000,
    'the dragged text in the box',
  );
  const seen = await panel();
  assert.equal(seen.text.replace('ZMT-VAULT-V2.dragged', ''), 'before');
  assert.equal(seen.status, '');
});

test('dropped links and text load nothing and never navigate the window', async () => {
  await resetPanel();
  const before = await panel();
  await drag(['https://example.invalid/box.vault.json']);
  await drag(['--text', 'https://example.invalid/']);
  await drag(['--text', 'https://example.invalid/'], `#${PAGE.decryptPassword}`);
  const seen = await panel();
  assert.deepEqual({ ...seen, hover: false }, { ...before, hover: false });
  assert.equal(seen.hover, false);
  assert.equal(await app.session.get('/url'), PAGE_URL);
});

test('a dropped address naming another machine is refused, never read as the local file of that path', async () => {
  // The same path exists here, holding vault text: reading it would load the wrong file.
  const local = file('here.vault.json', VAULT_TEXT);
  await resetPanel();
  const action = await drag([`file://otherhost${local}`]);
  assert.deepEqual(await settled('the drop to settle'), {
    text: 'before',
    status: 'Could not read file',
    kind: 'app-status app-status-err',
    hover: false,
    url: PAGE_URL,
  });
  assert.equal(action, 'copy');
});
