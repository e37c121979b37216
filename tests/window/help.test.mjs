// The Help menu is not empty: its About item opens the About panel.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dialog, dialogGone, mainWindow, openMenus } from './desktop.mjs';
import { waitFor } from './webdriver.mjs';
import { launchForFile } from './launch.mjs';

const app = launchForFile();

test('Help > About DOVRO opens the About panel', async () => {
  const { session, x } = app;
  const window = mainWindow(x);
  // The menu bar reads "DOVRO File Edit View Window Help": Help is its last title. Opening any
  // title and moving left once wraps round to it.
  // Each step waits for the menu it opens to be on screen: the open menu holds the keyboard.
  x('xdotool', 'mousemove', '--window', window, '30', '12', 'click', '1');
  const [first] = await waitFor(async () => openMenus(x).length && openMenus(x), 0, 'the first menu');
  x('xdotool', 'key', 'Left');
  await waitFor(
    async () => openMenus(x).some((id) => id !== first),
    0,
    'the Help menu (after Left from the first one)',
  );
  x('xdotool', 'key', 'Down', 'Return');
  const about = await dialog(x, 'About DOVRO');
  if (process.env.DOVRO_SCREENSHOT_DIR) {
    x('import', '-window', about, `${process.env.DOVRO_SCREENSHOT_DIR}/about.png`);
  }
  x('xdotool', 'key', 'Escape');
  await dialogGone(x, 'About DOVRO');
  assert.equal(await session.get('/url'), 'dovro://localhost/index.html');
});
