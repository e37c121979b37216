// The Help menu is not empty: its About item opens the About panel.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { dialog, dialogGone, mainWindow } from './desktop.mjs';
import { launchForFile } from './launch.mjs';

const app = launchForFile();

test('Help > About DOVRO opens the About panel', async () => {
  const { session, x } = app;
  const window = mainWindow(x);
  // The menu bar reads "DOVRO File Edit View Window Help": Help is its last title. Opening any
  // title and moving left once wraps round to it.
  x('xdotool', 'mousemove', '--window', window, '30', '12', 'click', '1');
  await sleep(500);
  x('xdotool', 'key', 'Left');
  await sleep(300);
  x('xdotool', 'key', 'Down', 'Return');
  const about = await dialog(x, 'About DOVRO');
  if (process.env.DOVRO_SCREENSHOT_DIR) {
    x('import', '-window', about, `${process.env.DOVRO_SCREENSHOT_DIR}/about.png`);
  }
  x('xdotool', 'key', 'Escape');
  await dialogGone(x, 'About DOVRO');
  assert.equal(await session.get('/url'), 'dovro://localhost/index.html');
});
