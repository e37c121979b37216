// A privacy tool leaves no trail: saving and picking a vault through the real dialogs writes no file
// under the home folder but the one the user chose: no recently-used entry (and the list other
// programs keep there stays exactly as it was, byte for byte, also once the app has quit), no web
// storage, no caches.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chooseInOpenDialog, dialog, pressInMainWindow, xTools } from './desktop.mjs';
import { exitRecorder } from './launch.mjs';
import { commandOutcome, startCommand } from './pending-command.mjs';
import { Session, pageLoaded, startDriver, startXvfb, stopAll, waitFor } from './webdriver.mjs';

const RECENT = path.join('.local', 'share', 'recently-used.xbel');
// Another program's entry, which must survive.
const OTHERS_RECENT = `<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
><bookmark href="file:///tmp/other.txt" added="2026-01-01T00:00:00.000000Z" modified="2026-01-01T00:00:00.000000Z" visited="2026-01-01T00:00:00.000000Z"><info><metadata owner="http://freedesktop.org"><mime:mime-type type="text/plain"/><bookmark:applications><bookmark:application name="other" exec="&apos;other %u&apos;" modified="2026-01-01T00:00:00.000000Z" count="1"/></bookmark:applications></metadata></info></bookmark></xbel>
`;
// Files only: the toolkit may create the usual empty folders (.cache, .config/gtk-3.0).
function filesUnder(root) {
  const found = [];
  for (const entry of fs.readdirSync(root, { recursive: true, withFileTypes: true })) {
    if (entry.isDirectory()) continue;
    found.push(path.relative(root, path.join(entry.parentPath ?? entry.path, entry.name)));
  }
  return found.sort();
}

// The app's HOME is a scratch folder, holding only the other program's list of recent files.
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dovro-home-'));
const home = path.join(dir, 'home');
after(async () => {
  try {
    await stopAll();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a save and a pick leave only the saved file under the home folder, also after quitting', async () => {
  fs.mkdirSync(path.join(home, 'Downloads'), { recursive: true });
  fs.mkdirSync(path.join(home, '.local', 'share'), { recursive: true });
  fs.writeFileSync(path.join(home, RECENT), OTHERS_RECENT);
  const recentBefore = fs.statSync(path.join(home, RECENT)).mtimeMs;

  const app = exitRecorder(dir);
  const display = await startXvfb();
  const x = xTools(display);
  const session = await Session.start(await startDriver(display, { HOME: home }), app.binary);
  try {
    await waitFor(() => pageLoaded(session), 60000, 'the page');
    const target = path.join(home, 'Downloads', 'box.vault.json');
    await startCommand(session, 'save_vault_file', {
      payload: { filename: 'box.vault.json', text: 'ZMT-VAULT-V2.trace' },
    });
    await dialog(x, 'Save vault file');
    x('xdotool', 'key', 'Return'); // the default name in the Downloads folder
    assert.deepEqual(await commandOutcome(session), { value: { saved: true, path: target } });

    await startCommand(session, 'pick_vault_file');
    await chooseInOpenDialog(x, target);
    assert.deepEqual(await commandOutcome(session), {
      value: { loaded: true, text: 'ZMT-VAULT-V2.trace', filename: 'box.vault.json' },
    });

    // Whatever the toolkit or the web view would still write, it has written once the app ended.
    await pressInMainWindow(x, 'ctrl+q');
    assert.equal(await app.exitStatus(60000), '0');
  } finally {
    app.kill();
    await session.end().catch(() => {});
  }
  assert.deepEqual(filesUnder(home), [RECENT, path.join('Downloads', 'box.vault.json')].sort());
  assert.equal(
    fs.readFileSync(path.join(home, RECENT), 'latin1'),
    Buffer.from(OTHERS_RECENT).toString('latin1'),
  );
  assert.equal(fs.statSync(path.join(home, RECENT)).mtimeMs, recentBefore);
});
