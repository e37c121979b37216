// A minimal static server for the built page on 127.0.0.1, for page tests and screenshots. It
// serves the files exactly as built: the document's own meta policy is the one in force.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  // JSON modules that page sources import (the app's identity) when served unbundled.
  '.json': 'application/json; charset=utf-8',
};

/**
 * Starts serving `root`; `extra` maps a path to fixed content (fixture pages), or to null for a
 * file to answer as missing; `headers` are sent
 * with every built file (a served content policy, for instance). Resolves with the base URL and a
 * close function.
 */
export function serveStatic(root, extra = {}, { headers = {} } = {}) {
  const server = createServer(async (req, res) => {
    const { pathname } = new URL(req.url, 'http://127.0.0.1');
    if (Object.prototype.hasOwnProperty.call(extra, pathname)) {
      if (extra[pathname] === null) {
        res.writeHead(404).end();
        return;
      }
      const type = TYPES[path.extname(pathname)] ?? 'application/octet-stream';
      res.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
      res.end(extra[pathname]);
      return;
    }
    // Browsers ask for an icon the page does not have; answer without a 404 in the console.
    if (pathname === '/favicon.ico') {
      res.writeHead(204).end();
      return;
    }
    const name = pathname === '/' ? 'index.html' : decodeURIComponent(pathname.slice(1));
    const file = path.resolve(root, name);
    if (!file.startsWith(path.resolve(root) + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-store',
        'X-Content-Type-Options': 'nosniff',
        ...headers,
      });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        url: `http://127.0.0.1:${port}/`,
        close: () =>
          new Promise((done) => {
            server.closeAllConnections?.();
            server.close(() => done());
          }),
      });
    });
  });
}
