// A high-density Wayland output: weston at scale 2 on 1366x768 pixels leaves 683x384 logical
// pixels, less than the window's minimum size. The window, its title bar included, still fits the
// output, with the footer and both main buttons in view without scrolling.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { pageReady, waitFor } from './webdriver.mjs';
import { assertMainButtonsShow } from './main-buttons.mjs';
import { launchOnWeston } from './wayland-launch.mjs';

const OUTPUT = { width: 1366 / 2, height: 768 / 2 }; // logical pixels
const SCREENSHOTS = new URL('../../build/screenshots/', import.meta.url).pathname;

const run = launchOnWeston('dovro-wayland-scale-', { width: 1366, height: 768, scale: 2 });

test('at scale 2 on a 1366x768 output the window fits and both main buttons show unscrolled', async () => {
  const { app, session, x } = run;
  await waitFor(() => pageReady(session), undefined, 'the page to be ready');
  const main = await waitFor(
    async () => app.toplevels().find((t) => !t.gone && t.title === 'DOVRO' && t.geometry),
    undefined,
    'the window',
  );
  const [, , width, height] = main.geometry;
  assert.ok(width <= OUTPUT.width && height <= OUTPUT.height, `the window is ${width}x${height}`);

  fs.mkdirSync(SCREENSHOTS, { recursive: true });
  x('import', '-window', 'root', path.join(SCREENSHOTS, 'wayland-scale2.png'));
  await assertMainButtonsShow(session);
});
