// `dovro FILE`, as a file manager starts the app for a double-clicked vault: the window opens on
// the Open panel with the file in the vault text box (or the reason it is not there on the
// status line) and the phrase field focused, the phrase left to the user.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { closeApp, openApp, waitFor } from './webdriver.mjs';
import { PAGE } from '../support/page.mjs';

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dovro-open-file-'));
after(() => fs.rmSync(dir, { recursive: true, force: true }));

const VAULT_TEXT = '{\n  "schema": "VASKEL-VAULT-V2",\n  "note": "from the file manager ✓"\n}';
const NOT_TEXT =
  'is not a text file, so it cannot be a vault. Choose the .vault.json file or the recovery sheet .txt file.';
const ERR = 'app-status app-status-err';

const FOLDER = Symbol('folder');

// Each case starts the app with one argument, written first as `bytes` (a folder for FOLDER) unless
// it is absent.
const CASES = [
  {
    name: 'a vault file named on the command line is loaded into the Open panel',
    arg: 'box.vault.json',
    bytes: VAULT_TEXT,
    shows: { text: VAULT_TEXT, status: 'Loaded box.vault.json. Now type the password.' },
  },
  {
    // As a text editor may save it: the same text as UTF-16 after its byte-order mark.
    name: 'a vault file in UTF-16 with its byte-order mark is loaded as its text',
    arg: 'wide.vault.json',
    bytes: Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(VAULT_TEXT, 'utf16le')]),
    shows: { text: VAULT_TEXT, status: 'Loaded wide.vault.json. Now type the password.' },
  },
  {
    name: 'a file that is not UTF-8 text is refused on the status line, the box left empty',
    arg: 'bad.vault.json',
    bytes: Buffer.from([0x7b, 0x22, 0xff, 0x22, 0x7d]),
    shows: { text: '', status: `bad.vault.json ${NOT_TEXT}`, kind: ERR },
  },
  {
    name: 'a missing file cannot be read, and the app says so instead of failing',
    arg: 'missing.vault.json',
    shows: { text: '', status: 'Could not read file', kind: ERR },
  },
  {
    name: 'a folder is not read as a file',
    arg: 'folder.vault.json',
    bytes: FOLDER,
    shows: { text: '', status: 'Could not read file', kind: ERR },
  },
];

const panel = (session) =>
  session.execute(`
    const status = document.getElementById('${PAGE.decryptStatus}');
    return {
      openTab: document.getElementById('${PAGE.tabOpen}').getAttribute('aria-selected'),
      openPanelShown: !document.getElementById('${PAGE.panelOpen}').classList.contains('app-panel-hidden'),
      text: document.getElementById('${PAGE.decryptInput}').value,
      status: status.textContent,
      kind: status.className,
      focused: document.activeElement?.id ?? null,
      phrase: document.getElementById('${PAGE.decryptPassword}').value };`);

for (const { name, arg, bytes, shows } of CASES) {
  test(name, async () => {
    const file = path.join(dir, arg);
    if (bytes === FOLDER) fs.mkdirSync(file);
    else if (bytes !== undefined) fs.writeFileSync(file, bytes);
    let session;
    try {
      ({ session } = await openApp({ args: [file] }));
      const seen = await waitFor(
        async () => {
          const state = await panel(session);
          // The status says the file is loading until the shell has read it.
          return state.status && !state.status.startsWith('Loading ') ? state : null;
        },
        60000,
        `the Open panel to show ${arg}`,
      );
      assert.deepEqual(seen, {
        openTab: 'true',
        openPanelShown: true,
        kind: 'app-status app-status-info',
        ...shows,
        focused: PAGE.decryptPassword,
        phrase: '',
      });
    } finally {
      await closeApp(session);
    }
  });
}
