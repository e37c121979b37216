// Shared pieces of the browser suites: the built page on a loopback server, and one headless
// Debian Chromium (never a downloaded browser) with a context that accepts downloads.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchChromium as launch } from '../../tools/page/chromium.mjs';
import { serveStatic } from '../../tools/page/serve.mjs';
import { HANG_GUARD_MS } from './hang-guard.mjs';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const PAGE_DIR = path.join(ROOT, 'build/page');

/** Serves build/page plus fixture pages; `url` has no trailing slash. */
export async function serve(extra = {}) {
  const server = await serveStatic(PAGE_DIR, extra);
  return { url: server.url.replace(/\/$/, ''), close: server.close };
}

export async function launchChromium() {
  const browser = await launch();
  const context = await browser.newContext({ acceptDownloads: true });
  // Playwright's own 30 s would fail a test on a busy machine; only a hang should.
  context.setDefaultTimeout(HANG_GUARD_MS);
  return { browser, context, close: () => browser.close() };
}
