// Shared pieces of the browser suites: a loopback static server and Debian's Chromium driven by
// playwright-core. Never a downloaded browser.
import { createServer } from 'node:http';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const PAGE_DIR = path.join(ROOT, 'build/page');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
};

/**
 * Serves files on 127.0.0.1 from the first folder (of `dirs`) that has them; `extra` maps a path
 * to fixed content for fixture pages. Resolves to { url, close }.
 */
export async function serve(dirs, extra = {}) {
  const server = createServer(async (req, res) => {
    const pathname = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const name = pathname === '/' ? '/index.html' : pathname;
    let body = extra[name];
    if (body === undefined) {
      for (const dir of dirs) {
        const file = path.join(dir, path.normalize(name));
        if (!file.startsWith(dir)) break;
        body = await readFile(file).catch(() => undefined);
        if (body !== undefined) break;
      }
    }
    if (body === undefined) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(name)] ?? 'application/octet-stream' });
    res.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

/** One headless Chromium for a suite; close() also removes its profile. */
export async function launchChromium() {
  const profile = await mkdtemp(path.join(tmpdir(), 'dovro-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    acceptDownloads: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  return {
    context,
    close: async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}
