// The app as a Wayland client of a real compositor (weston, with a seat, inside Xvfb) on a 1366x768
// output, as a user of a Wayland desktop meets it: its window has the desktop entry's app id and
// fits the output with its title bar, Lock it in view; a seal, a save through the save dialog (which
// fits the output too), a copy read back with wl-paste and pasted into the Open panel with Ctrl+V,
// an open; a file dragged from another Wayland client and dropped; the quit question; and nothing
// written under the home folder but the saved file. The cases run in order on one launch.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pageReady, waitFor } from './webdriver.mjs';
import { boxInPage, buildDragSource, dragOnto } from './drag.mjs';
import { launchOnWeston } from './wayland-launch.mjs';

const OUTPUT = { width: 1366, height: 768 };
const APP_ID = 'app.halvane.dovro';
const MESSAGE = 'Grüße from Wayland ✓\nline two';
const PHRASE = 'correct horse battery staple';
const LOCKED = 'Locked! Save the box file and remember your secret phrase.';
const SCREENSHOTS = new URL('../../build/screenshots/', import.meta.url).pathname;

let dir;
let home;
let weston;
let app;
let session;
let x;
let pageOrigin; // where the page's top left corner is on the output

launchOnWeston('dovro-wayland-', OUTPUT, (run) => {
  ({ dir, home, weston, app, session, x } = run);
  fs.mkdirSync(SCREENSHOTS, { recursive: true });
});

const screenshot = (name) => x('import', '-window', 'root', path.join(SCREENSHOTS, `wayland-${name}.png`));

// The app's toplevel windows still open, titled `title`.
const openToplevels = (title) => app.toplevels().filter((t) => !t.gone && t.title === title);

// Waits for the app's toplevel titled `title` to be on screen with its size, and returns it.
const toplevel = (title) =>
  waitFor(async () => openToplevels(title).find((t) => t.geometry), undefined, `the window "${title}"`);

const toplevelGone = (title) =>
  waitFor(async () => openToplevels(title).length === 0, undefined, `"${title}" to close`);

/**
 * Where the page's top left corner is on the output: a Wayland client is never told where its
 * window is, so the pointer is moved over the window and the page says where it saw it.
 */
async function findPage() {
  await session.execute(
    "addEventListener('mousemove', (e) => (window.__pointer = [e.clientX, e.clientY]), true); window.__pointer = null",
  );
  const at = [OUTPUT.width / 2, OUTPUT.height / 2];
  let nudge = 0;
  const seen = await waitFor(
    async () => {
      x('xdotool', 'mousemove', String(at[0]), String(at[1] + nudge));
      nudge = 1 - nudge;
      return session.execute('return window.__pointer');
    },
    undefined,
    'the page to see the pointer',
  );
  return [at[0] - seen[0], at[1] + (1 - nudge) - seen[1]];
}

// A real click on the element at `css`, through the compositor: it also gives the window the focus.
async function clickOnScreen(css) {
  await session.execute("document.querySelector(arguments[0]).scrollIntoView({ block: 'center' })", css);
  const box = await boxInPage(session, css);
  const point = [pageOrigin[0] + box.left + box.width / 2, pageOrigin[1] + box.top + box.height / 2];
  x('xdotool', 'mousemove', ...point.map((n) => String(Math.round(n))), 'click', '1');
}

// A WebDriver click on `css`, brought to the middle of the panel first: in a window this short the
// main button stays at the panel's foot, over whatever the driver would scroll to the bottom edge.
async function click(css) {
  await session.execute("document.querySelector(arguments[0]).scrollIntoView({ block: 'center' })", css);
  await session.click(css);
}

const value = (css) => session.execute('return document.querySelector(arguments[0]).value', css);
const wlPaste = () =>
  execFileSync('wl-paste', ['--no-newline'], { env: { ...process.env, ...weston.waylandEnv } }).toString();

test("the window has the desktop entry's app id, reaches Ready and fits the output with its title bar", async () => {
  await waitFor(() => pageReady(session), undefined, 'the page to be ready');
  const main = await toplevel('DOVRO');
  assert.equal(main.appId, APP_ID);
  const [, , width, height] = main.geometry;
  assert.ok(width <= OUTPUT.width && height <= OUTPUT.height, `the window is ${width}x${height}`);

  pageOrigin = await findPage();
  screenshot('start');
  const layout = await session.execute(`
    const box = (css) => document.querySelector(css).getBoundingClientRect();
    return { viewport: innerHeight, scroller: box('.app-panel-wrap').bottom,
             scrolled: document.querySelector('.app-panel-wrap').scrollTop,
             button: box('#vault-encrypt-submit').bottom };`);
  const seen = JSON.stringify({ pageOrigin, layout, geometry: main.geometry });
  assert.ok(
    pageOrigin[1] >= 0 && pageOrigin[1] + layout.viewport <= OUTPUT.height,
    `the page is on the output: ${seen}`,
  );
  assert.equal(layout.scrolled, 0, seen);
  assert.ok(layout.button <= layout.scroller, `Lock it above the footer: ${seen}`);
});

let vaultFile;

test('a seal saves through a save dialog that fits the output, and its copy opens again', async () => {
  assert.ok(pageOrigin, 'needs the window found above');
  await session.type('#vault-encrypt-message', MESSAGE);
  await session.type('#vault-encrypt-password', PHRASE);
  await click('#vault-lock-preset-quick');
  await click('#vault-encrypt-submit');
  await session.waitForText('#vault-encrypt-status', LOCKED);

  await click('#vault-download-btn');
  const dialog = await toplevel('Save vault file');
  const [, , width, height] = dialog.geometry;
  assert.ok(width <= OUTPUT.width && height <= OUTPUT.height, `the save dialog is ${width}x${height}`);
  screenshot('save-dialog');
  x('xdotool', 'key', 'Return'); // the suggested name, in Downloads
  await toplevelGone('Save vault file');
  const downloads = path.join(home, 'Downloads');
  const saved = await waitFor(
    async () => fs.readdirSync(downloads).find((name) => name.endsWith('.vault.json')),
    undefined,
    'the vault file to be saved',
  );
  vaultFile = path.join(downloads, saved);

  await click('#vault-copy-btn');
  await session.waitForText('#vault-encrypt-status', 'Copied vault text to clipboard');
  const copied = wlPaste();
  assert.match(copied, /^ZMT-VAULT-V2\.[A-Za-z0-9_-]+$/);

  // Pasted with the keyboard, as a user does: the app reads the compositor's clipboard.
  await session.click('#app-tab-open');
  await clickOnScreen('#vault-decrypt-input');
  x('xdotool', 'key', 'ctrl+v');
  await waitFor(async () => (await value('#vault-decrypt-input')) === copied, undefined, 'the pasted vault');
  await session.type('#vault-decrypt-password', PHRASE);
  await click('#vault-decrypt-submit');
  await session.waitForText('#vault-decrypt-status', 'Decrypted successfully');
  assert.equal(await session.text('#vault-decrypt-result-text'), MESSAGE);
  screenshot('opened');
});

test('a vault file dragged from another Wayland program and dropped loads into the Open panel', async () => {
  assert.ok(vaultFile, 'needs the file saved above');
  const dragSource = buildDragSource(dir);
  // The open above scrolled the panel down to its result: back up to the drop zone, as a user does.
  await session.execute(`
    document.getElementById('vault-decrypt-input').value = 'before';
    document.getElementById('vault-decrypt-status').textContent = '';
    document.getElementById('vault-decrypt-dropzone').scrollIntoView({ block: 'center' });`);
  let sourceBox;
  const desktop = {
    env: weston.waylandEnv,
    // The source paints itself magenta: its place is read off a screenshot.
    async sourceAt() {
      const shot = path.join(dir, 'source.png');
      sourceBox = await waitFor(
        async () => {
          x('import', '-window', 'root', shot);
          const found = execFileSync('convert', [
            shot,
            '-fill',
            'black',
            '+opaque',
            '#FF00FF',
            '-format',
            '%@',
            'info:',
          ])
            .toString()
            .match(/^(\d+)x(\d+)\+(\d+)\+(\d+)$/);
          const [w, h, left, top] = (found ?? []).slice(1).map(Number);
          return w > 20 && h > 20 ? { w, h, left, top } : null;
        },
        undefined,
        'the drag source on screen',
      );
      return [sourceBox.left + sourceBox.w / 2, sourceBox.top + sourceBox.h / 2].map(Math.round);
    },
    // The drop zone's centre, or a point of it beside the source's window where that covers it.
    async target(session_, css) {
      const box = await boxInPage(session_, css);
      const onScreen = ([px, py]) => [pageOrigin[0] + px, pageOrigin[1] + py].map(Math.round);
      const covered = ([sx, sy]) =>
        sx >= sourceBox.left - 40 &&
        sx <= sourceBox.left + sourceBox.w + 40 &&
        sy >= sourceBox.top - 60 &&
        sy <= sourceBox.top + sourceBox.h + 40;
      const y = box.top + box.height / 2;
      const page = [0.5, 0.15, 0.85]
        .map((f) => [box.left + box.width * f, y])
        .find((p) => !covered(onScreen(p)));
      return { page, screen: onScreen(page) };
    },
  };
  const action = await dragOnto(
    { session, display: weston.display, x },
    dragSource,
    [vaultFile],
    '#vault-decrypt-dropzone',
    desktop,
  );
  assert.equal(action, 'copy', 'the other program keeps its file');
  await session.waitForText(
    '#vault-decrypt-status',
    `Loaded ${path.basename(vaultFile)}. Now type the password.`,
  );
  assert.equal(await value('#vault-decrypt-input'), fs.readFileSync(vaultFile, 'utf8'));
  screenshot('dropped');
});

test('Ctrl+Q with an unkept vault asks first; Escape keeps the app, Quit ends it', async () => {
  await session.click('#app-tab-lock');
  await session.type('#vault-encrypt-message', 'not kept');
  await session.type('#vault-encrypt-password', PHRASE);
  await click('#vault-lock-preset-quick');
  await click('#vault-encrypt-submit');
  await session.waitForText('#vault-encrypt-status', LOCKED);

  const ask = async () => {
    await clickOnScreen('.app-footer'); // the keys go to the window with the focus
    x('xdotool', 'key', 'ctrl+q');
    return toplevel('Quit DOVRO');
  };
  await ask();
  screenshot('quit-question');
  x('xdotool', 'key', 'Escape');
  await toplevelGone('Quit DOVRO');
  assert.ok(app.running(), 'the app still runs after Escape');
  assert.equal(await session.execute('return document.readyState'), 'complete');

  await ask();
  x('xdotool', 'key', 'alt+q');
  assert.equal(await app.exitStatus(), '0');
});

// Files only: the toolkit may create the usual empty folders (.cache, .config/gtk-3.0).
function filesUnder(root) {
  return fs
    .readdirSync(root, { recursive: true, withFileTypes: true })
    .filter((entry) => !entry.isDirectory())
    .map((entry) => path.relative(root, path.join(entry.parentPath ?? entry.path, entry.name)))
    .sort();
}

test('nothing was written under the home folder but the saved vault', () => {
  assert.ok(vaultFile && !app.running(), 'needs the run above, ended');
  assert.deepEqual(filesUnder(home), [path.relative(home, vaultFile)]);
});
