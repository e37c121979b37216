// A high-density Wayland output: weston at scale 2 on 1366x768 pixels leaves 683x384 logical
// pixels, less than the window's minimum size. The window, its title bar included, still fits the
// output, with the footer and both main buttons in view without scrolling.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Session, pageReady, startDriver, stopAll, waitFor } from './webdriver.mjs';
import { xTools } from './desktop.mjs';
import { startWeston, stopWeston, waylandRecorder } from './wayland.mjs';

const OUTPUT = { width: 1366 / 2, height: 768 / 2 }; // logical pixels
const SCREENSHOTS = new URL('../../build/screenshots/', import.meta.url).pathname;

let dir;
let weston;
let app;
let session;

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dovro-wayland-scale-'));
  fs.mkdirSync(path.join(dir, 'home'));
  weston = await startWeston(dir, { width: 1366, height: 768, scale: 2 });
  app = waylandRecorder(dir);
  const driver = await startDriver(null, { HOME: path.join(dir, 'home'), ...weston.waylandEnv });
  session = await Session.start(driver, app.binary);
});

after(async () => {
  try {
    app?.kill();
    await session?.end().catch(() => {});
    await stopWeston();
    await stopAll();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('at scale 2 on a 1366x768 output the window fits and both main buttons show unscrolled', async () => {
  await waitFor(() => pageReady(session), undefined, 'the page to be ready');
  const main = await waitFor(
    async () => app.toplevels().find((t) => !t.gone && t.title === 'DOVRO' && t.geometry),
    undefined,
    'the window',
  );
  const [, , width, height] = main.geometry;
  assert.ok(width <= OUTPUT.width && height <= OUTPUT.height, `the window is ${width}x${height}`);

  fs.mkdirSync(SCREENSHOTS, { recursive: true });
  xTools(weston.display)('import', '-window', 'root', path.join(SCREENSHOTS, 'wayland-scale2.png'));
  for (const [tab, button] of [
    ['#app-tab-lock', '#vault-encrypt-submit'],
    ['#app-tab-open', '#vault-decrypt-submit'],
  ]) {
    await session.click(tab);
    const layout = await session.execute(
      `const box = (css) => document.querySelector(css).getBoundingClientRect();
       return { viewport: innerHeight, footer: box('.app-footer').bottom, scroller: box('.app-panel-wrap'),
                button: box(arguments[0]), scrolled: document.querySelector('.app-panel-wrap').scrollTop };`,
      button,
    );
    const shown = JSON.stringify(layout);
    assert.ok(layout.footer <= layout.viewport, `the footer is in the window: ${shown}`);
    assert.equal(layout.scrolled, 0, shown);
    assert.ok(
      layout.button.top >= layout.scroller.top && layout.button.bottom <= layout.scroller.bottom,
      shown,
    );
  }
});
