// The window's layout on four screens: the window, its minimum size included, fits the screen (at
// its default size where the screen has room), with the footer on it and the main buttons of both
// panels in view without scrolling. Screenshots go to DOVRO_SCREENSHOT_DIR if set.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { closeApp, openApp, pageReady } from './webdriver.mjs';
import { mainWindow, xTools } from './desktop.mjs';
import { PAGE } from '../support/page.mjs';

// Where an element is in the page's viewport, and the visible band of the panel scroller.
const RECTS = `
  const rect = (css) => {
    const r = document.querySelector(css).getBoundingClientRect();
    return { top: r.top, bottom: r.bottom };
  };
  return {
    viewport: innerHeight,
    scroller: rect('.app-panel-wrap'),
    scrolled: document.querySelector('.app-panel-wrap').scrollTop,
    footer: rect('.app-footer'),
    button: rect(arguments[0]),
  };`;

async function layoutOf(session, tab, button) {
  await session.click(tab);
  return session.execute(RECTS, button);
}

function screenshot(x, name) {
  const dir = process.env.DOVRO_SCREENSHOT_DIR;
  if (dir) x('import', '-window', 'root', `${dir}/${name}.png`);
}

// The window's size in screen pixels and its minimum size, as the window system has them.
function windowSizes(x) {
  const id = mainWindow(x);
  const [width, height] = x('xdotool', 'getwindowgeometry', id)
    .match(/Geometry: (\d+)x(\d+)/)
    .slice(1)
    .map(Number);
  const hints = x('xprop', '-id', id, 'WM_NORMAL_HINTS');
  const [minWidth, minHeight] = hints
    .match(/minimum size: (\d+) by (\d+)/)
    .slice(1)
    .map(Number);
  return { width, height, minWidth, minHeight };
}

const screens = [
  // name, screen, scale, whether the window opens at its full size
  ['default size', '1280x900x24', '1', true],
  ['1920x1080 at scale 2', '1920x1080x24', '2', false],
  ['1366x768', '1366x768x24', '1', false],
  ['1366x768 at scale 2', '1366x768x24', '2', false],
];

for (const [name, screen, scale, fullSize] of screens) {
  test(`on a ${name} screen the window fits and both main buttons show unscrolled`, async () => {
    const { display, session } = await openApp({ env: { GDK_SCALE: scale }, screen, ready: pageReady });
    try {
      const x = xTools(display);
      const [screenWidth, screenHeight] = screen.split('x').map(Number);
      const sizes = windowSizes(x);
      assert.ok(sizes.width <= screenWidth && sizes.height <= screenHeight, JSON.stringify(sizes));
      assert.ok(
        sizes.minWidth <= screenWidth && sizes.minHeight <= screenHeight,
        `the minimum size fits: ${JSON.stringify(sizes)}`,
      );
      if (fullSize) assert.deepEqual([sizes.width, sizes.height], [1100, 820]);

      for (const [tab, button, shot] of [
        [`#${PAGE.tabLock}`, `#${PAGE.encryptSubmit}`, 'lock'],
        [`#${PAGE.tabOpen}`, `#${PAGE.decryptSubmit}`, 'open'],
      ]) {
        const layout = await layoutOf(session, tab, button);
        screenshot(x, `layout-${screen.split('x').slice(0, 2).join('x')}-scale${scale}-${shot}`);
        const seen = JSON.stringify(layout);
        assert.ok(layout.footer.bottom <= layout.viewport, `the footer is on screen: ${seen}`);
        assert.equal(layout.scrolled, 0, seen);
        assert.ok(layout.button.top >= layout.scroller.top, `${button} below the tabs: ${seen}`);
        assert.ok(layout.button.bottom <= layout.scroller.bottom, `${button} above the footer: ${seen}`);
      }
    } finally {
      await closeApp(session);
    }
  });
}
