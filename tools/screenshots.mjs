// Renders both panels (empty, after a seal, after an open) into build/screenshots/*.png with the
// same headless Chromium the page tests use. Builds the page first.
//   node tools/screenshots.mjs [width height]
import { execFileSync } from 'node:child_process';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './page/chromium.mjs';
import { serveStatic } from './page/serve.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const pageDir = path.join(root, 'build/page');
const outDir = path.join(root, 'build/screenshots');
const width = Number(process.argv[2] ?? 1100);
const height = Number(process.argv[3] ?? 820);

execFileSync(process.execPath, [path.join(root, 'tools/page/build.mjs'), pageDir], { stdio: 'inherit' });
await mkdir(outDir, { recursive: true });

const server = await serveStatic(pageDir);
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width, height } });
  const shots = [];
  const shoot = async (name) => {
    const suffix = width === 1100 && height === 820 ? '' : `-${width}x${height}`;
    const file = path.join(outDir, `${name}${suffix}.png`);
    await page.screenshot({ path: file, animations: 'disabled' });
    shots.push(file);
  };
  await page.goto(server.url);
  await page.locator('#vault-load-status.ready').waitFor();
  await shoot('lock-empty');

  await page.fill('#vault-encrypt-message', 'Meet at the north gate at nine.\nBring the blue folder.');
  await page.click('#vault-mode-share');
  await page.click('#vault-lock-preset-quick');
  await page.click('#vault-pw-generate');
  const phrase = await page.inputValue('#vault-encrypt-password');
  await shoot('lock-filled');
  await page.click('#vault-encrypt-submit');
  await page.locator('#vault-encrypt-status.app-status-ok').waitFor();
  await shoot('lock-sealed');
  await page.locator('#vault-encrypt-result').scrollIntoViewIfNeeded();
  await shoot('lock-sealed-result');
  const vaultText = await page.textContent('#vault-encrypt-result-json');

  await page.click('[data-app-tab="open"]');
  await shoot('open-empty');
  await page.fill('#vault-decrypt-input', vaultText);
  await page.fill('#vault-decrypt-password', phrase);
  await page.click('#vault-decrypt-submit');
  await page.locator('#vault-decrypt-status.app-status-ok').waitFor();
  await shoot('open-opened');
  await page.locator('#vault-decrypt-result').scrollIntoViewIfNeeded();
  await shoot('open-opened-result');

  await page.fill('#vault-decrypt-password', 'not the phrase');
  await page.click('#vault-decrypt-submit');
  await page.locator('#vault-decrypt-status.app-status-err').waitFor();
  await page.locator('#vault-decrypt-status').scrollIntoViewIfNeeded();
  await shoot('open-failed');
  for (const file of shots) console.log(path.relative(process.cwd(), file));
} finally {
  await browser.close();
  await server.close();
}
