// The three native commands and their refusals, called from the real page in the real window:
// the save and open dialogs are GTK's own (driven with xdotool), the clipboard is the X one.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { chooseInOpenDialog, dialog as findDialog, typeAndEnter } from './desktop.mjs';
import { launchForFile } from './launch.mjs';
import { commandOutcome, startCommand } from './pending-command.mjs';

const app = launchForFile({ folder: 'dovro-window-' });
const dialog = (title) => findDialog(app.x, title);
const start = (name, args, via) => startCommand(app.session, name, args, via);
const outcome = () => commandOutcome(app.session);

// Calls a command from the page and reports how its promise settled.
function invoke(name, args) {
  return app.session.execute(
    `return window.__DOVRO__.invoke(arguments[0], arguments[1]).then(
       (value) => ({ value }), (error) => ({ error, type: typeof error }));`,
    name,
    args,
  );
}

test('the bridge is a frozen global in place for the page and keeps its key private', async () => {
  const seen = await app.session.execute(`
    const b = window.__DOVRO__;
    return { invoke: typeof b.invoke, frozen: Object.isFrozen(b),
             members: Object.getOwnPropertyNames(b), replaced: (() => {
               try { window.__DOVRO__ = null; } catch (e) {} return window.__DOVRO__ === b; })() };`);
  assert.deepEqual(seen, {
    invoke: 'function',
    frozen: true,
    members: ['invoke', 'invokeDetailed', 'receiveFile', 'onFile'],
    replaced: true,
  });
});

// A script in the page that plants accessors on Object.prototype (for the key's header, or for the
// members fetch reads from its options) must never be handed the key, and calls still work.
test('page-defined accessors never see the bridge key, and calls still go through', async () => {
  const outcome = await app.session.execute(`
    const seen = [];
    const names = ['Dovro-Key', 'dovro-key', 'Content-Type', 'headers', 'method', 'body', 'referrerPolicy',
      'referrer', 'mode', 'credentials', 'cache', 'redirect', 'integrity', 'keepalive', 'signal', 'priority', 'duplex'];
    for (const name of names) {
      Object.defineProperty(Object.prototype, name, {
        configurable: true,
        get() { seen.push('get ' + name + ' ' + JSON.stringify(Object.assign({}, this))); return undefined; },
        set(v) {
          seen.push('set ' + name + ' ' + String(v));
          Object.defineProperty(this, name, { value: v, writable: true, enumerable: true, configurable: true });
        },
      });
    }
    const done = (result) => {
      for (const name of names) delete Object.prototype[name];
      return { result, seen };
    };
    return Promise.all([
      window.__DOVRO__.invoke('copy_to_clipboard', { text: 'ZMT-VAULT-V2.first' }),
      window.__DOVRO__.invokeDetailed('copy_to_clipboard', { text: 'ZMT-VAULT-V2.second' }),
    ]).then((r) => done(r.map(String)), (e) => done('failed: ' + e));`);
  assert.deepEqual(outcome, { result: ['null', 'null'], seen: [] });
  // Both copies answered; they ran at once, and nothing orders two concurrent calls, so either
  // may be the one the clipboard holds last.
  assert.match(app.x('xclip', '-selection', 'clipboard', '-o'), /^ZMT-VAULT-V2\.(first|second)$/);
  // Nor is the key in the source text of anything the page can reach.
  assert.equal(
    await app.session.execute('return /[0-9a-f]{64}/.test(String(window.__DOVRO__.invoke))'),
    false,
  );
});

test('facility commands, unknown names and calls without the key are refused', async () => {
  assert.deepEqual(await invoke('window:close', {}), {
    error: 'Command window:close not allowed by ACL',
    type: 'string',
  });
  assert.deepEqual(await invoke('clipboard:read_text', {}), {
    error: 'Command clipboard:read_text not allowed by ACL',
    type: 'string',
  });
  assert.deepEqual(await invoke('copy_to_clipbord', { text: 'x' }), {
    error: 'Command copy_to_clipbord not found',
    type: 'string',
  });
  assert.deepEqual(await invoke('save_vault_file', { payload: { filename: 'a.txt' } }), {
    error: 'invalid args `payload` for command `save_vault_file`: missing field `text`',
    type: 'string',
  });
  // The page's alert and confirm go to the refused dialog facility: nothing shows.
  assert.equal(
    await app.session
      .execute('return [window.alert("hi"), window.confirm("sure?")]')
      .then((r) => JSON.stringify(r)),
    '[null,false]',
  );

  const keyless = await app.session.execute(`
    return fetch('ipc://localhost/copy_to_clipboard', {
      method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ text: 'keyless' }) })
      .then(async (r) => ({ status: r.status, body: await r.text() }), (e) => ({ error: String(e) }));`);
  assert.deepEqual(keyless, { status: 403, body: 'Command bridge call refused' });
  // The window is still there after the refused close.
  assert.equal(await app.session.get('/url'), 'dovro://localhost/index.html');
});

test('copy_to_clipboard puts the text on the system clipboard', async () => {
  assert.deepEqual(await invoke('copy_to_clipboard', { text: 'ZMT-VAULT-V2.window-test' }), {
    value: null,
  });
  assert.equal(app.x('xclip', '-selection', 'clipboard', '-o'), 'ZMT-VAULT-V2.window-test');
});

test('save_vault_file writes through the real save dialog', async () => {
  const target = path.join(app.dir, 'saved.vault.json');
  const text = '{\n  "schema": "VASKEL-VAULT-V2"\n}';
  await start('save_vault_file', { payload: { filename: 'box.vault.json', text } });
  const id = await dialog('Save vault file');
  app.x('xdotool', 'key', '--clearmodifiers', 'ctrl+a');
  await typeAndEnter(app.x, id, target);
  assert.deepEqual(await outcome(), { value: { saved: true, path: target } });
  assert.equal(fs.readFileSync(target, 'utf8'), text);
});

test('pick_vault_file returns the text of the file chosen in the real open dialog', async () => {
  const source = path.join(app.dir, 'box.vault.json');
  // Read as every way in reads a vault file: its byte-order mark is not part of the text.
  fs.writeFileSync(source, '\uFEFFZMT-VAULT-V2.picked');
  await start('pick_vault_file');
  await chooseInOpenDialog(app.x, source);
  assert.deepEqual(await outcome(), {
    value: { loaded: true, text: 'ZMT-VAULT-V2.picked', filename: 'box.vault.json' },
  });

  await start('pick_vault_file');
  await dialog('Open a vault');
  app.x('xdotool', 'key', 'Escape');
  assert.deepEqual(await outcome(), { value: { loaded: false, text: null, filename: null } });
});

test('a picked file that is no text comes as its bytes, for the page to read as a picture', async () => {
  const binary = path.join(app.dir, 'photo.vault.json');
  fs.writeFileSync(binary, Buffer.from([0x7b, 0xff, 0xfe, 0x7d]));
  await start('pick_vault_file');
  await chooseInOpenDialog(app.x, binary);
  assert.deepEqual(await outcome(), {
    value: { loaded: true, text: null, data: 'e//+fQ==', filename: 'photo.vault.json' },
  });
});

test('a failed pick names its kind beside the unchanged text, for the page to act on', async () => {
  // Sparse: refused on its size before a byte of it is read.
  const huge = path.join(app.dir, 'huge.vault.json');
  fs.closeSync(fs.openSync(huge, 'w'));
  fs.truncateSync(huge, 64 * 1024 * 1024);
  for (const [file, message, kind] of [
    [huge, /^read failed: file is larger than the \d+ [KM]iB limit$/, 'too-large'],
  ]) {
    // The plain call keeps rejecting with the text alone.
    await start('pick_vault_file');
    await chooseInOpenDialog(app.x, file);
    const plain = await outcome();
    assert.match(plain.error, message, file);
    await start('pick_vault_file', undefined, 'invokeDetailed');
    await chooseInOpenDialog(app.x, file);
    assert.deepEqual(await outcome(), { error: { message: plain.error, kind } }, file);
  }
});
