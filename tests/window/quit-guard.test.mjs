// A sealed vault that was neither saved nor copied exists only in the window, and a message typed
// but never locked nowhere at all: quitting or closing then asks first, with Cancel as the
// default, and ends at once again once the vault is kept or the box emptied.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Session, pageReady, startDriver, startXvfb, stopAll, waitFor } from './webdriver.mjs';
import { dialog, dialogGone, pressInMainWindow, xTools } from './desktop.mjs';
import { exitRecorder } from './launch.mjs';
import { PAGE } from '../support/page.mjs';

const LOCKED = 'Locked! Save the box file and remember your secret phrase.';
const ASK = 'Quit DOVRO';
// Far above any sound shutdown on a loaded machine; a hang or a dialog never ends.
const EXIT_DEADLINE_MS = 15000;

let dir;
let app;
let driver;
let x;
let display;

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dovro-quit-guard-'));
  fs.mkdirSync(path.join(dir, 'Downloads'));
  app = exitRecorder(dir);
  display = await startXvfb();
  x = xTools(display);
  driver = await startDriver(display, { HOME: dir });
});

after(async () => {
  try {
    await stopAll();
  } finally {
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
  }
});

async function start() {
  app.reset();
  const session = await Session.start(driver, app.binary);
  await waitFor(() => pageReady(session), 60000, 'the page to be ready');
  return session;
}

async function seal(session) {
  await session.execute(`
    const set = (id, v) => {
      const el = document.getElementById(id);
      el.value = v;
      el.dispatchEvent(new Event('input', { bubbles: true }));
    };
    set('${PAGE.encryptMessage}', 'kept or lost');
    set('${PAGE.encryptPassword}', 'correct horse battery staple');
    document.getElementById('${PAGE.lockPresetQuick}').click();
    // After an earlier seal the panel shows its result: back up to the button, as a user scrolls.
    document.getElementById('${PAGE.encryptSubmit}').scrollIntoView({ block: 'center' });`);
  await session.click(`#${PAGE.encryptSubmit}`);
  await session.waitForText(`#${PAGE.encryptStatus}`, LOCKED);
}

const running = async (session) => (await session.execute('return document.readyState')) === 'complete';

function screenshot(name) {
  const folder = new URL('../../build/screenshots/', import.meta.url).pathname;
  fs.mkdirSync(folder, { recursive: true });
  x('import', '-window', 'root', path.join(folder, name));
}

// Asks with `keys`, then answers the question with `answer` and waits for it to go away.
async function askAndAnswer(keys, answer) {
  await pressInMainWindow(x, keys);
  await dialog(x, ASK);
  x('xdotool', 'key', answer);
  await dialogGone(x, ASK);
}

async function endsAtOnce(keys) {
  await pressInMainWindow(x, keys);
  assert.equal(await app.exitStatus(EXIT_DEADLINE_MS), '0');
}

test('an unkept vault makes Quit and Close ask; Escape and Enter cancel; a copy keeps it', async () => {
  const session = await start();
  try {
    await seal(session);
    await pressInMainWindow(x, 'ctrl+q');
    await dialog(x, ASK);
    screenshot('quit-unkept-vault.png');
    x('xdotool', 'key', 'Escape');
    await dialogGone(x, ASK);
    // Enter takes the default button, which is Cancel; Close Window asks as Quit does.
    await askAndAnswer('ctrl+w', 'Return');
    assert.ok(await running(session), 'the app still runs after Cancel');
    assert.equal(fs.existsSync(path.join(dir, 'status')), false);

    await session.click(`#${PAGE.copyBtn}`);
    await session.waitForText(`#${PAGE.encryptStatus}`, 'Copied vault text to clipboard');
    await endsAtOnce('ctrl+q');
  } finally {
    app.kill();
    await session.end().catch(() => {});
  }
});

test("a new seal asks again after a save, and the dialog's Quit ends the app", async () => {
  const session = await start();
  try {
    await seal(session);
    await session.click(`#${PAGE.downloadBtn}`);
    await dialog(x, 'Save vault file');
    x('xdotool', 'key', 'Return');
    await dialogGone(x, 'Save vault file');
    await waitFor(
      async () => fs.readdirSync(path.join(dir, 'Downloads')).some((n) => n.endsWith('.vault.json')),
      20000,
      'the vault file to be saved',
    );
    // Kept: Close Window would end the app now; a new seal is unkept again.
    await seal(session);
    await askAndAnswer('ctrl+w', 'alt+q');
    assert.equal(await app.exitStatus(EXIT_DEADLINE_MS), '0');
  } finally {
    app.kill();
    await session.end().catch(() => {});
  }
});

test('a saved vault lets Close Window end the app at once', async () => {
  const session = await start();
  try {
    await seal(session);
    await session.click(`#${PAGE.recoveryBtn}`);
    await dialog(x, 'Save recovery sheet');
    x('xdotool', 'key', 'Return');
    await dialogGone(x, 'Save recovery sheet');
    await waitFor(
      async () => fs.readdirSync(path.join(dir, 'Downloads')).some((n) => n.endsWith('.txt')),
      20000,
      'the recovery sheet to be saved',
    );
    await endsAtOnce('ctrl+w');
  } finally {
    app.kill();
    await session.end().catch(() => {});
  }
});

// Resolves once the shell has heard every report the page has made about its unkept work.
const reported = (session) =>
  session.execute('return (window.__DOVRO_TEST__ && window.__DOVRO_TEST__.reported) || null');

test('a typed message that was never locked makes Quit and Close ask; an emptied box quits at once', async () => {
  const session = await start();
  try {
    await session.execute('window.__DOVRO_TEST__ = {};');
    await session.type(`#${PAGE.encryptMessage}`, 'half a thought');
    await reported(session);
    await pressInMainWindow(x, 'ctrl+q');
    await dialog(x, ASK);
    screenshot('quit-typed-message.png');
    x('xdotool', 'key', 'Escape');
    await dialogGone(x, ASK);
    await askAndAnswer('ctrl+w', 'Return');
    assert.ok(await running(session), 'the app still runs after Cancel');

    // Emptied again: nothing is lost, so nothing is asked.
    await session.execute(`
      const box = document.getElementById('vault-encrypt-message');
      box.select();
      document.execCommand('delete');`);
    assert.equal(await session.execute('return document.getElementById("vault-encrypt-message").value'), '');
    await reported(session);
    await endsAtOnce('ctrl+q');
  } finally {
    app.kill();
    await session.end().catch(() => {});
  }
});

test('Quit while a message is being sealed asks, and asks again about the vault once it is sealed', async () => {
  const session = await start();
  try {
    await session.execute('window.__DOVRO_TEST__ = {};');
    await session.type(`#${PAGE.encryptMessage}`, 'sealed while quitting');
    await session.type(`#${PAGE.encryptPassword}`, 'correct horse battery staple');
    // The slowest preset, so the seal is usually still running when the question comes; either
    // way something is unkept (the typed message, then the vault) and Quit must ask.
    await session.click(`#${PAGE.lockPresetVault}`);
    await reported(session);
    await session.click(`#${PAGE.encryptSubmit}`);
    await pressInMainWindow(x, 'ctrl+q');
    await dialog(x, ASK);
    x('xdotool', 'key', 'Escape');
    await dialogGone(x, ASK);
    await session.waitForText(`#${PAGE.encryptStatus}`, LOCKED);
    await reported(session);
    await askAndAnswer('ctrl+q', 'alt+q');
    assert.equal(await app.exitStatus(EXIT_DEADLINE_MS), '0');
  } finally {
    app.kill();
    await session.end().catch(() => {});
  }
});
