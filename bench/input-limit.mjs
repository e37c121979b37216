// A vault file at the input limit, loaded in the real window: the longest gap between animation
// frames while it is picked through the open dialog and while it is dropped, and how long each
// takes until the box holds it. The file is the largest valid vault's recovery sheet (a 1 MiB
// ciphertext) padded with line breaks to exactly the limit. Run through scripts/bench.sh
// --input-limit (which builds the automation app); prints one table, never fails on a target.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import sodium from 'libsodium-wrappers-sumo';
import { chooseInOpenDialog, dialogGone, xTools } from '../tests/window/desktop.mjs';
import { closeApp, openApp, pageReady, waitFor } from '../tests/window/webdriver.mjs';
import { formatTable, ms, verdict } from './lib/table.mjs';

const TARGET_FRAME_GAP_MS = 200;
const runs = Number(process.argv.find((a) => a.startsWith('--runs='))?.slice(7) ?? 3);

await sodium.ready;
globalThis.sodium = sodium;
const engine = await import('../ui/engine/index.js');

/** The largest valid vault's largest form, padded to exactly MAX_INPUT_BYTES. */
function fileAtTheLimit() {
  const record = engine.encryptVault({
    plaintext: 'at the limit',
    password: 'bench phrase for the input limit',
    mode: 'self',
    opslimit: 1,
    memlimit: engine.MIN_MEMLIMIT,
  });
  record.content.ciphertext = engine.b64urlEncode(new Uint8Array(engine.MAX_CIPHERTEXT_BYTES));
  const sheet = engine.buildRecoverySheet(record, engine.sheetFileName(), engine.computeEnvelopeId(record));
  const size = Buffer.byteLength(sheet);
  if (size > engine.MAX_INPUT_BYTES) throw new Error(`the largest sheet (${size} bytes) is over the limit`);
  return sheet + '\n'.repeat(engine.MAX_INPUT_BYTES - size);
}

// Records every animation frame until the box's status says the file was loaded (or refused).
const RECORD = `
  const rec = (window.__inputLimit = { frames: [], start: performance.now(), end: null, status: '' });
  const status = document.getElementById('vault-decrypt-status');
  status.textContent = '';
  document.getElementById('vault-decrypt-input').value = '';
  const frame = (t) => {
    rec.frames.push(t);
    if (rec.end === null && status.textContent !== '') {
      rec.end = performance.now();
      rec.status = status.textContent;
      rec.length = document.getElementById('vault-decrypt-input').value.length;
    }
    if (rec.end === null || rec.frames.length < 3 || t < rec.end + 50) requestAnimationFrame(frame);
    else rec.done = true;
  };
  requestAnimationFrame(frame);`;

async function measured(session, start) {
  await session.execute(RECORD);
  await start();
  const rec = await waitFor(
    async () => {
      const r = await session.execute('return window.__inputLimit');
      return r.done ? r : null;
    },
    120000,
    'the file at the limit to be loaded',
  );
  if (!rec.status.startsWith('Loaded')) throw new Error(`the file was not loaded: ${rec.status}`);
  let gap = 0;
  for (let i = 1; i < rec.frames.length; i++) gap = Math.max(gap, rec.frames[i] - rec.frames[i - 1]);
  return { gap, loadMs: rec.end - rec.start, length: rec.length };
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dovro-input-limit-'));
const file = path.join(dir, 'at-the-limit.txt');
const text = fileAtTheLimit();
fs.writeFileSync(file, text);
let app;
try {
  app = await openApp({ ready: pageReady, env: { HOME: dir } });
  const x = xTools(app.display);
  await app.session.click('[data-app-tab="open"]');
  const rows = { pick: [], drop: [] };
  for (let i = 0; i < runs; i++) {
    rows.pick.push(
      await measured(app.session, async () => {
        await app.session.click('label[for="vault-decrypt-file"]');
        await chooseInOpenDialog(x, file);
        await dialogGone(x, 'Open a vault');
      }),
    );
    // The drop as the page receives it: a File of the same bytes on the drop zone.
    rows.drop.push(
      await measured(app.session, () =>
        app.session.execute(
          `const data = new DataTransfer();
           data.items.add(new File([arguments[0]], 'at-the-limit.txt'));
           document.getElementById('vault-decrypt-dropzone').dispatchEvent(
             new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data }));`,
          text,
        ),
      ),
    );
  }
  const table = [];
  for (const [how, results] of Object.entries(rows)) {
    const worst = Math.max(...results.map((r) => r.gap));
    const slowest = Math.max(...results.map((r) => r.loadMs));
    table.push([
      `${how}, worst of ${runs}`,
      ms(worst),
      ms(slowest),
      `<= ${TARGET_FRAME_GAP_MS}`,
      verdict(worst <= TARGET_FRAME_GAP_MS),
    ]);
  }
  console.log(
    formatTable(
      `A file at the input limit (${engine.MAX_INPUT_BYTES} bytes) in the real window; ` +
        `load average ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores`,
      ['How', 'Longest frame gap ms', 'Loaded after ms', 'Target gap ms', 'Gap'],
      table,
    ),
  );
} finally {
  await closeApp(app?.session);
  fs.rmSync(dir, { recursive: true, force: true });
}
