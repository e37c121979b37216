// A dropped file is read away from the window's own thread: on a file system whose reads hang,
// the window says it is loading the file and keeps taking input, and the file comes in once the
// read ends. A preloaded stand-in (slow_reads.c) holds the read of one file until the test lets
// it go.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { waitFor } from './webdriver.mjs';
import { launchForFile } from './launch.mjs';
import { buildDragSource, dragOnto } from './drag.mjs';
import { keysHandled, mainWindow } from './desktop.mjs';
import { PAGE } from '../support/page.mjs';

let dragSource;
let shim;

const app = launchForFile({
  folder: 'dovro-slow-drop-',
  prepare: (dir) => {
    dragSource = buildDragSource(dir);
    shim = path.join(dir, 'slow_reads.so');
    execFileSync('cc', [
      '-shared',
      '-fPIC',
      '-o',
      shim,
      new URL('./slow_reads.c', import.meta.url).pathname,
      '-ldl',
    ]);
  },
  options: () => ({ env: { LD_PRELOAD: shim } }),
  started: ({ session }) => session.click('[data-app-tab="open"]'),
});

const VAULT_TEXT = '{\n  "schema": "VASKEL-VAULT-V2",\n  "note": "slow"\n}';
const status = () => app.session.text(`#${PAGE.decryptStatus}`);

test('a drop whose read hangs shows "Loading NAME…", leaves the window responsive, and loads once read', async () => {
  const target = path.join(app.dir, 'share.slow.vault.json');
  fs.writeFileSync(target, VAULT_TEXT);
  const dragging = dragOnto(app, dragSource, [target], `#${PAGE.decryptDropzone}`);
  await waitFor(
    async () => (await status()) === 'Loading share.slow.vault.json…',
    60000,
    'the loading status',
  );
  // The window's own thread takes keys while the read hangs.
  await keysHandled(app.x, mainWindow(app.x), 'the window, while the read hangs');
  assert.equal(await dragging, 'copy');
  assert.equal(await status(), 'Loading share.slow.vault.json…');
  fs.writeFileSync(`${target}.go`, '');
  await waitFor(
    async () => (await status()) === 'Loaded share.slow.vault.json. Now type the password.',
    60000,
    'the file to load',
  );
  assert.equal(
    await app.session.execute(`return document.getElementById('${PAGE.decryptInput}').value`),
    VAULT_TEXT,
  );
});
