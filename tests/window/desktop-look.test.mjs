// The window on other desktops: a dark theme reaches the page, and on a high-density screen
// (scale 2) the window still fits the screen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { closeApp, openApp } from './webdriver.mjs';
import { mainWindow, xTools } from './desktop.mjs';

test('a dark GTK theme reaches the page as the dark colour preference', async () => {
  const { session } = await openApp({ env: { GTK_THEME: 'Adwaita:dark' } });
  try {
    assert.deepEqual(
      await session.execute(`return [matchMedia('(prefers-color-scheme: dark)').matches,
                                     getComputedStyle(document.body).backgroundColor]`),
      [true, 'rgb(21, 23, 28)'],
    );
  } finally {
    await closeApp(session);
  }
});

test('at scale 2 the window opens within the screen, keeping its width', async () => {
  // 2560 x 1600 pixels are 1280 x 800 logical pixels at scale 2: 820 would not fit.
  const { display, session } = await openApp({ env: { GDK_SCALE: '2' }, screen: '2560x1600x24' });
  try {
    const x = xTools(display);
    const geometry = x('xdotool', 'getwindowgeometry', mainWindow(x));
    const [width, height] = geometry
      .match(/Geometry: (\d+)x(\d+)/)
      .slice(1)
      .map(Number);
    assert.deepEqual([width, height], [2200, 1600]);
    assert.deepEqual(await session.execute('return [window.outerWidth, window.outerHeight]'), [1100, 800]);
  } finally {
    await closeApp(session);
  }
});
