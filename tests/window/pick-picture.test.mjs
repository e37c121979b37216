// "or choose a file" in the app opens GTK's own open dialog; a picture or a PDF of a printed
// recovery sheet chosen there is read by the page for its QR code, and the vault it holds opens.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import QRCode from 'qrcode';
import { chooseInOpenDialog } from './desktop.mjs';
import { launchForFile } from './launch.mjs';
import { pageReady, waitFor } from './webdriver.mjs';
import { FAST, engine } from '../engine/support.mjs';
import { PAGE } from '../support/page.mjs';
import { jpegToPdf } from '../support/scan-pdf.mjs';

const PHRASE = 'correct horse battery staple';
const MESSAGE = 'picked from a printed sheet ✓';

const app = launchForFile({ folder: 'dovro-pick-picture-', options: () => ({ ready: pageReady }) });
const run = (body, ...args) => app.session.execute(body, ...args);
const status = () => run(`return document.getElementById('${PAGE.decryptStatus}').textContent`);

// The single-line form of a fresh vault, as the printed sheet's QR code carries it.
function vaultLine() {
  const record = engine.encryptVault({ plaintext: MESSAGE, password: PHRASE, mode: 'self', ...FAST });
  return engine.vaultToText(record);
}

// A PNG of the code, and the same picture made a PDF as a scanner's software makes one.
async function pictures() {
  const png = path.join(app.dir, 'SHEET.PNG');
  await QRCode.toFile(png, vaultLine(), { type: 'png', errorCorrectionLevel: 'M', scale: 6 });
  const jpeg = path.join(app.dir, 'scan.jpg');
  execFileSync('convert', [png, '-quality', '85', jpeg]);
  return { png, pdf: jpegToPdf(jpeg, path.join(app.dir, 'scan.pdf'), 150) };
}

test('a PNG and a PDF chosen in the real open dialog open the vault their QR code holds', async () => {
  const files = await pictures();
  for (const [kind, file] of Object.entries(files)) {
    await run(`document.querySelector('[data-app-tab="open"]').click();
      document.getElementById('${PAGE.decryptInput}').value = '';
      document.querySelector('label[for="vault-decrypt-file"]').click();`);
    await chooseInOpenDialog(app.x, file);
    const name = path.basename(file);
    const loaded = await waitFor(
      async () => {
        const seen = await status();
        return /^(Loaded|No QR|.* could not|A PDF)/.test(seen) && seen;
      },
      60000,
      `the ${kind} to be read`,
    );
    assert.equal(loaded, `Loaded ${name}. Now type the password.`, kind);
    await run(
      `const field = document.getElementById('${PAGE.decryptPassword}');
       field.value = arguments[0]; field.dispatchEvent(new Event('input', { bubbles: true }));
       document.getElementById('vault-decrypt-submit').click();`,
      PHRASE,
    );
    await waitFor(
      async () => (await status()) === 'Decrypted successfully',
      60000,
      `the ${kind} vault to open`,
    );
    assert.equal(
      await run(`return document.getElementById('vault-decrypt-result-text').textContent`),
      MESSAGE,
    );
    const dir = process.env.DOVRO_SCREENSHOT_DIR;
    if (dir) app.x('import', '-window', 'root', path.join(dir, `pick-${kind}.png`));
  }
});
