// The built crypto library and vault logic, loaded in a plain page of a real browser under the
// page's own content policy, must pass the engine's self-test and report readiness.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { ROOT, launchChromium, serve } from '../support/browser.mjs';

let server;
let browser;

before(async () => {
  const policy = JSON.parse(await readFile(path.join(ROOT, 'ui/policy.json'), 'utf8'));
  const csp = policy.directives.map(([name, sources]) => [name, ...sources].join(' ')).join('; ');
  const page = `<!DOCTYPE html><html><head><meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="${csp}"><title>engine</title></head>
<body><div id="vault-load-status">Starting up...</div>
<script src="./sodium.js"></script><script src="./chat.js"></script></body></html>`;
  server = await serve({ '/engine.html': page });
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

test('sodium.js and chat.js pass the self-test in Chromium', async () => {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (err) => errors.push(err.message));
  await page.goto(`${server.url}/engine.html`);
  const badge = page.locator('#vault-load-status');
  await page.waitForFunction(() => {
    const text = document.getElementById('vault-load-status').textContent;
    return text !== 'Starting up...' && text !== 'Loading crypto module...';
  });
  assert.equal(await badge.textContent(), 'Ready');
  assert.match(await badge.getAttribute('class'), /\bready\b/);
  assert.deepEqual(errors, []);
  assert.equal(await page.evaluate(() => typeof globalThis.sodium.crypto_pwhash), 'function');
});
