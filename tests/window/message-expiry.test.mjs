// An opened message does not stay in the real window unattended: it is hidden and its text
// cleared when the window is minimised (here: taken off the screen, which is what the page is
// told of a minimised window), and after the idle time, which the page's test setting shortens.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageReady } from './webdriver.mjs';
import { mainWindow } from './desktop.mjs';
import { launchForFile } from './launch.mjs';
import { PAGE } from '../support/page.mjs';

const PHRASE = 'correct horse battery staple';
const AWAY =
  'The message was hidden when the window was minimised or the screen locked. To read it again, type the phrase and press "Open it".';
const IDLE =
  'The message was hidden after 5 minutes without use. To read it again, type the phrase and press "Open it".';

const app = launchForFile({ options: () => ({ ready: pageReady }) });
const run = (body, ...args) => app.session.execute(body, ...args);

async function openMessage() {
  await run(
    `const set = (id, v) => {
       const el = document.getElementById(id);
       el.value = v;
       el.dispatchEvent(new Event('input', { bubbles: true }));
     };
     document.getElementById(arguments[0]).click();
     set(arguments[1], 'Door code 2580');
     set(arguments[2], arguments[3]);
     document.getElementById(arguments[4]).click();
     document.getElementById(arguments[5]).click();`,
    PAGE.tabLock,
    PAGE.encryptMessage,
    PAGE.encryptPassword,
    PHRASE,
    PAGE.lockPresetQuick,
    PAGE.encryptSubmit,
  );
  await app.session.waitForText(
    `#${PAGE.encryptStatus}`,
    'Locked! Save the box file and remember your secret phrase.',
  );
  const vault = await app.session.text(`#${PAGE.encryptResultJson}`);
  await run(
    `document.getElementById(arguments[0]).click();
     const set = (id, v) => {
       const el = document.getElementById(id);
       el.value = v;
       el.dispatchEvent(new Event('input', { bubbles: true }));
     };
     set(arguments[1], arguments[2]);
     set(arguments[3], arguments[4]);`,
    PAGE.tabOpen,
    PAGE.decryptInput,
    vault,
    PAGE.decryptPassword,
    PHRASE,
  );
  await app.session.click(`#${PAGE.decryptSubmit}`);
}

const hidden = () =>
  run(
    `return [document.getElementById(arguments[0]).classList.contains('vault-hidden'),
             document.getElementById(arguments[1]).textContent];`,
    PAGE.decryptResult,
    PAGE.decryptResultText,
  );

test('a minimised window takes the opened message off the page', async () => {
  await openMessage();
  await app.session.waitForText(`#${PAGE.decryptStatus}`, 'Decrypted successfully');
  const id = mainWindow(app.x);
  app.x('xdotool', 'windowunmap', '--sync', id);
  try {
    await app.session.waitForText(`#${PAGE.decryptStatus}`, AWAY);
    assert.deepEqual(await hidden(), [true, '']);
  } finally {
    app.x('xdotool', 'windowmap', '--sync', id);
  }
});

test('after the idle time the opened message is hidden and cleared', async () => {
  await run('window.__DOVRO_TEST__ = { hideMessageAfterMs: 1000 };');
  await openMessage();
  // Not waiting for "Decrypted successfully": on a slow machine the second may already be over.
  await app.session.waitForText(`#${PAGE.decryptStatus}`, IDLE);
  assert.deepEqual(await hidden(), [true, '']);
});
