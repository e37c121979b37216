// A privacy tool leaves no trail: saving and picking a vault through the real dialogs writes no file
// under the home folder but the one the user chose: no recently-used entry (and the list other
// programs keep there stays exactly as it was), no web storage, no caches.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { chooseInOpenDialog, dialog } from './desktop.mjs';
import { launchForFile } from './launch.mjs';
import { commandOutcome, startCommand } from './pending-command.mjs';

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
const app = launchForFile({
  folder: 'dovro-home-',
  prepare: (home) => {
    fs.mkdirSync(path.join(home, 'Downloads'));
    fs.mkdirSync(path.join(home, '.local', 'share'), { recursive: true });
    fs.writeFileSync(path.join(home, RECENT), OTHERS_RECENT);
  },
  options: (home) => ({ env: { HOME: home } }),
});

test('a save and a pick leave only the saved file under the home folder', async () => {
  const { dir: home, session, x } = app;
  const recentBefore = fs.statSync(path.join(home, RECENT)).mtimeMs;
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

  // Anything the toolkit or the web view writes lands shortly after the dialogs close.
  await sleep(1500);
  assert.deepEqual(filesUnder(home), [RECENT, path.join('Downloads', 'box.vault.json')].sort());
  assert.equal(fs.readFileSync(path.join(home, RECENT), 'utf8'), OTHERS_RECENT);
  assert.equal(fs.statSync(path.join(home, RECENT)).mtimeMs, recentBefore);
});
