// A vault file at the input limit, loaded in the real window: the longest gap between animation
// frames while it is picked through the open dialog, dropped (inside the page, and dragged from
// another program: `dovro FILE` reaches the page the same way) and pasted from the X clipboard, and
// how long each takes until the status says it is loaded (a drag's own pointer motion included). The file is the largest valid vault's
// recovery sheet (a 1 MiB ciphertext) padded with line breaks to exactly the limit. Run through
// scripts/bench.sh --input-limit (which builds the automation app); prints one table, never fails
// on a target.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import sodium from 'libsodium-wrappers-sumo';
import { chooseInOpenDialog, dialogGone, xTools } from '../tests/window/desktop.mjs';
import {
  buildDragSource,
  dragFile,
  offerOnClipboard,
  paddedSheet,
  pasteIntoBox,
} from '../tests/window/large-input.mjs';
import { closeApp, openApp, pageReady, waitFor } from '../tests/window/webdriver.mjs';
import { formatTable, ms, verdict } from './lib/table.mjs';
import { PAGE } from '../tests/support/page.mjs';

const TARGET_FRAME_GAP_MS = 200;
const runs = Number(process.argv.find((a) => a.startsWith('--runs='))?.slice(7) ?? 3);

await sodium.ready;
globalThis.sodium = sodium;
const engine = await import('../ui/engine/index.js');

/** The largest valid vault's largest form, padded to exactly MAX_INPUT_BYTES. */
function fileAtTheLimit() {
  return paddedSheet(engine, {
    message: 'at the limit',
    phrase: 'bench phrase for the input limit',
    size: engine.MAX_INPUT_BYTES,
    ciphertextBytes: engine.MAX_CIPHERTEXT_BYTES,
  });
}

// Records every animation frame until the box's status says the file was loaded (or refused);
// the panel is emptied first, kept text and all.
const RECORD = `
  const status = document.getElementById('${PAGE.decryptStatus}');
  const rec = (window.__inputLimit = { frames: [], start: performance.now(), end: null, status: '' });
  const clear = document.getElementById('${PAGE.decryptClear}');
  if (clear && !clear.hidden) clear.click();
  status.textContent = '';
  document.getElementById('${PAGE.decryptInput}').value = '';
  const frame = (t) => {
    rec.frames.push(t);
    if (rec.end === null && status.textContent !== '') {
      rec.end = performance.now();
      rec.status = status.textContent;
      rec.length = document.getElementById('${PAGE.decryptInput}').value.length;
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
const dragSource = buildDragSource(dir);
let app;
try {
  app = await openApp({ ready: pageReady, env: { HOME: dir } });
  const x = xTools(app.display);
  app.x = x;
  await app.session.click('[data-app-tab="open"]');
  const rows = {
    pick: [],
    'drop in the page': [],
    'drop from another program': [],
    paste: [],
  };
  const stopClipboard = await offerOnClipboard(app.display, file);
  // The text the in-page drop gives, handed to the page before the clock starts: the driver's
  // own handing over of megabytes is no part of a drop.
  await app.session.execute('window.__atTheLimit = arguments[0]', text);
  for (let i = 0; i < runs; i++) {
    rows.pick.push(
      await measured(app.session, async () => {
        await app.session.click(`label[for="${PAGE.decryptFile}"]`);
        await chooseInOpenDialog(x, file);
        await dialogGone(x, 'Open a vault');
      }),
    );
    // The drop as the page receives it: a File of the same bytes on the drop zone.
    rows['drop in the page'].push(
      await measured(app.session, () =>
        app.session.execute(
          `const data = new DataTransfer();
           data.items.add(new File([window.__atTheLimit], 'at-the-limit.txt'));
           document.getElementById('${PAGE.decryptDropzone}').dispatchEvent(
             new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data }));`,
        ),
      ),
    );
    rows['drop from another program'].push(
      await measured(app.session, () => dragFile(app, dragSource, file, `#${PAGE.decryptDropzone}`)),
    );
    rows.paste.push(await measured(app.session, () => pasteIntoBox(app)));
  }
  stopClipboard();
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
