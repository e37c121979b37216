// A desktop logout is held back while work would be lost, through the session manager's inhibit
// call, naming what would be lost; once nothing is, the hold is let go. The session manager is a
// stand-in (session_manager.c, compiled by the test) on a private session bus with no services
// of its own; the app and its window are the real ones.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { closeApp, openApp, pageReady, waitFor } from './webdriver.mjs';
import { buildHelper } from './desktop.mjs';
import { PAGE } from '../support/page.mjs';

const LOCKED = 'Locked! Save the box file and remember your secret phrase.';
const TYPED = 'A typed message has not been locked';
const VAULT = 'A locked vault has not been saved or copied';
const LOGOUT_FLAG = 1;

let dir;
let session;
const children = [];
const holds = new Map(); // cookie -> reason, while held
const flags = [];

function lines(child, onLine) {
  let text = '';
  child.stdout.on('data', (chunk) => {
    text += chunk;
    let at;
    while ((at = text.indexOf('\n')) >= 0) {
      onLine(text.slice(0, at));
      text = text.slice(at + 1);
    }
  });
}

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dovro-logout-'));
  const config = path.join(dir, 'bus.conf');
  // The system's own session bus set-up, without the services it could start (a desktop portal
  // among them) and listening in the test's folder.
  fs.writeFileSync(
    config,
    fs
      .readFileSync('/usr/share/dbus-1/session.conf', 'utf8')
      .replace('<standard_session_servicedirs />', '')
      .replace(/<listen>[^<]*<\/listen>/, `<listen>unix:dir=${dir}</listen>`),
  );
  const bus = spawn('dbus-daemon', ['--config-file', config, '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  children.push(bus);
  const address = await new Promise((resolve) => lines(bus, resolve));

  const binary = buildHelper(dir, 'session_manager', 'gio-2.0');
  const manager = spawn(binary, [], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  children.push(manager);
  await new Promise((resolve) =>
    lines(manager, (line) => {
      const [verb, cookie, flag, ...reason] = line.split(' ');
      if (verb === 'ready') resolve();
      if (verb === 'inhibit') {
        holds.set(cookie, reason.join(' '));
        flags.push(Number(flag));
      }
      if (verb === 'uninhibit') holds.delete(cookie);
    }),
  );
  ({ session } = await openApp({
    env: { HOME: dir, DBUS_SESSION_BUS_ADDRESS: address },
    ready: pageReady,
  }));
});

after(async () => {
  try {
    await closeApp(session);
  } finally {
    for (const child of children.reverse()) child.kill();
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
  }
});

// Waits until the session holds exactly `reasons` back.
const held = (reasons, what) =>
  waitFor(async () => JSON.stringify([...holds.values()]) === JSON.stringify(reasons), undefined, what).catch(
    () => {
      throw new Error(`${what}: the session holds ${JSON.stringify([...holds.values()])}`);
    },
  );

test('a typed message and then an unkept vault hold the logout back, naming what would be lost', async () => {
  await held([], 'nothing held at the start');
  await session.type(`#${PAGE.encryptMessage}`, 'not yet locked');
  await held([TYPED], 'the typed message held');
  await session.execute(`
    const box = document.getElementById('vault-encrypt-message');
    box.select();
    document.execCommand('delete');`);
  await held([], 'the hold let go once the box is empty');

  await session.execute(`
    const set = (id, v) => {
      const el = document.getElementById(id);
      el.value = v;
      el.dispatchEvent(new Event('input', { bubbles: true }));
    };
    set('vault-encrypt-message', 'locked but not kept');
    set('vault-encrypt-password', 'correct horse battery staple');
    document.getElementById('vault-lock-preset-quick').click();
    document.getElementById('vault-encrypt-submit').click();`);
  await session.waitForText(`#${PAGE.encryptStatus}`, LOCKED);
  await held([VAULT], 'the unkept vault held');
  await session.click(`#${PAGE.copyBtn}`);
  await session.waitForText(`#${PAGE.encryptStatus}`, 'Copied vault text to clipboard');
  await held([], 'the hold let go once the vault is kept');
  assert.ok(flags.length > 0 && flags.every((f) => f === LOGOUT_FLAG), `only logouts are held: ${flags}`);
});
