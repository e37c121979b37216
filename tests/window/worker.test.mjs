// In the real window a seal runs in the crypto worker: the working status is on screen while the
// derivation runs, the page's timers keep ticking, a keystroke typed meanwhile arrives, and
// closing the window in the middle of a derivation ends the app normally.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  Session,
  closeApp,
  openApp,
  pageReady,
  startDriver,
  startXvfb,
  stopAll,
  waitFor,
} from './webdriver.mjs';
import { dialog, pressInMainWindow, xTools } from './desktop.mjs';
import { exitRecorder } from './launch.mjs';
import { HOLD, RELEASE, holdAnswers } from '../support/hold-answers.mjs';
import { PAGE } from '../support/page.mjs';

const PHRASE = 'correct horse battery staple';
const LOCKED = 'Locked! Save the box file and remember your secret phrase.';

// Fills the Lock form through the page (the typing itself is not what is tested here).
function fillLockForm(session, message, preset) {
  return session.execute(
    `const [message, phrase, preset] = arguments;
     const set = (id, v) => {
       const el = document.getElementById(id);
       el.value = v;
       el.dispatchEvent(new Event('input', { bubbles: true }));
     };
     set('${PAGE.encryptMessage}', message);
     set('${PAGE.encryptPassword}', phrase);
     document.getElementById('vault-lock-preset-' + preset).click();`,
    message,
    PHRASE,
    preset,
  );
}

test('a strong seal leaves the window responsive: status shown, timers tick, typing arrives', async () => {
  const { session } = await openApp({ ready: pageReady });
  try {
    // Ready starts no worker: the hold is in place before the form starts one.
    await session.execute(`(${holdAnswers})()`);
    await fillLockForm(session, 'sealed while the page stays awake', 'strong');
    // Recorded inside the page: status changes, a 10 ms timer's ticks, keystrokes, elapsed texts.
    await session.execute(`
      const rec = (window.__rec = { statuses: [], ticks: [], keys: [], elapsed: [] });
      const status = document.getElementById('${PAGE.encryptStatus}');
      const elapsed = document.getElementById('${PAGE.encryptElapsed}');
      new MutationObserver(() => rec.statuses.push([status.textContent, performance.now()]))
        .observe(status, { childList: true, characterData: true, subtree: true });
      new MutationObserver(() => rec.elapsed.push(elapsed.textContent))
        .observe(elapsed, { childList: true, characterData: true, subtree: true });
      setInterval(() => rec.ticks.push(performance.now()), 10);
      document.addEventListener('keydown', (e) => rec.keys.push([e.target.id, e.key, performance.now()]), true);`);

    await session.execute(HOLD);
    await session.click(`#${PAGE.encryptSubmit}`);
    // A blocked page would answer this only after the seal, with the final status.
    const during = await session.execute(`
      const $ = (id) => document.getElementById(id);
      return { status: $('${PAGE.encryptStatus}').textContent, submit: $('${PAGE.encryptSubmit}').disabled,
               held: $('${PAGE.encryptMessage}').readOnly && $('${PAGE.encryptPassword}').readOnly,
               elapsed: !$('${PAGE.encryptElapsed}').hidden };`);
    assert.deepEqual(during, { status: 'Encrypting...', submit: true, held: true, elapsed: true });
    // And painted: a snapshot of the web view shows the status line and the elapsed time with text.
    const rects = await session.execute(`
      return ['${PAGE.encryptStatus}', '${PAGE.encryptElapsed}'].map((id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return [r.x, r.y, r.width, r.height].map(Math.round);
      });`);
    const shot = Buffer.from(await session.get('/screenshot'), 'base64');
    for (const [x, y, w, h] of rects) {
      assert.ok(y >= 0 && y + h <= 820, `on screen, not scrolled away (${[x, y, w, h]})`);
      const colours = execFileSync(
        'convert',
        ['png:-', '-crop', `${w}x${h}+${x}+${y}`, '-format', '%k', 'info:'],
        { input: shot },
      ).toString();
      assert.ok(Number(colours) > 8, `text is painted at ${[x, y, w, h]} (${colours} colours)`);
    }
    assert.equal(await session.text(`#${PAGE.encryptStatus}`), 'Encrypting...');

    await session.click('[data-app-tab="open"]');
    await session.type(`#${PAGE.decryptPassword}`, 'x');
    await session.click('[data-app-tab="lock"]');
    // The worker has answered and the elapsed time has counted up; then the answer goes on.
    await waitFor(
      () =>
        session.execute(
          'return window.__answers.arrived.length > 0 && new Set(window.__rec.elapsed.filter(Boolean)).size >= 2',
        ),
      undefined,
      'the worker to answer and the elapsed time to count up',
    );
    await session.execute(RELEASE);
    await session.waitForText(`#${PAGE.encryptStatus}`, LOCKED, 60000);

    const rec = await session.execute('return window.__rec');
    const start = rec.statuses[0][1];
    const end = rec.statuses.at(-1)[1];
    assert.deepEqual([rec.statuses[0][0], rec.statuses.at(-1)[0]], ['Encrypting...', LOCKED]);
    const key = rec.keys.find(([id, k]) => id === PAGE.decryptPassword && k === 'x');
    assert.ok(key && key[2] > start && key[2] < end, 'the keystroke was handled during the seal');
    assert.equal(
      await session.execute(`return document.getElementById('${PAGE.decryptPassword}').value`),
      'x',
    );
    // The page's own timer went on while the worker derived the key (the worker's marks).
    const [deriveStart, deriveEnd] = await session.execute(`
      return ['dovro-op-worker-deriveStart', 'dovro-op-worker-deriveEnd'].map(
        (name) => performance.getEntriesByName(name).at(-1).startTime);`);
    const ticks = rec.ticks.filter((t) => t > deriveStart && t < deriveEnd).length;
    assert.ok(ticks >= 3, `the page timer ticked during the derivation (${ticks} ticks)`);
    const vault = JSON.parse(await session.text(`#${PAGE.encryptResultJson}`));
    assert.deepEqual([vault.kdf.opslimit, vault.kdf.memlimit], [4, 100663296]);
  } finally {
    await closeApp(session);
  }
});

// The message being sealed is still only in the window: closing asks, and Quit there ends the
// app cleanly although the derivation is still running.
test('closing the window during a derivation asks, and its Quit ends the app with status 0', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dovro-close-'));
  const app = exitRecorder(dir);
  let session;
  try {
    const display = await startXvfb();
    session = await Session.start(await startDriver(display), app.binary);
    await waitFor(() => pageReady(session), 60000, 'the page to be Ready');
    await session.execute(`(${holdAnswers})()`);
    await session.execute('window.__DOVRO_TEST__ = {};');
    await fillLockForm(session, 'never finished', 'vault');
    // The shell has heard about the typed message before the close.
    await session.execute('return window.__DOVRO_TEST__.reported');
    await session.execute(HOLD);
    await session.click(`#${PAGE.encryptSubmit}`);
    assert.equal(await session.text(`#${PAGE.encryptStatus}`), 'Encrypting...');
    const x = xTools(display);
    await pressInMainWindow(x, 'ctrl+w');
    await dialog(x, 'Quit DOVRO');
    x('xdotool', 'key', 'alt+q');
    assert.equal(await app.exitStatus(20000), '0');
  } finally {
    app.kill();
    await stopAll();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
