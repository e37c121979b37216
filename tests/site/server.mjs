// The built site served as a deployer would serve it: a plain static server on 127.0.0.1, over
// HTTP or over HTTPS with a throwaway certificate, that answers a folder's address without its
// final "/" with a redirect to it, a folder with its index.html, and sends the headers a careful
// deployment adds. It logs every request, so a test can see what a browser asked for and when.
import { execFileSync } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { mkdtemp, readFile, rm, stat } from 'node:fs/promises';
import { createServer as createHttp } from 'node:http';
import { createServer as createHttps } from 'node:https';
import os from 'node:os';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.sig': 'text/plain; charset=utf-8',
};

// What the document's own policy cannot say (frame-ancestors works in a header only).
const HEADERS = {
  'Cache-Control': 'no-cache',
  'X-Content-Type-Options': 'nosniff',
  'Content-Security-Policy': "frame-ancestors 'none'",
  'Referrer-Policy': 'no-referrer',
};

/**
 * A throwaway certificate for 127.0.0.1; `spki` is the Base64 SHA-256 of its public key, which
 * Chromium is told to accept (--ignore-certificate-errors-spki-list).
 */
export async function throwawayCertificate() {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'dovro-site-cert-'));
  const key = path.join(dir, 'key.pem');
  const cert = path.join(dir, 'cert.pem');
  execFileSync(
    'openssl',
    [
      'req',
      '-x509',
      '-newkey',
      'ec',
      '-pkeyopt',
      'ec_paramgen_curve:P-256',
      '-nodes',
      '-days',
      '2',
      '-subj',
      '/CN=127.0.0.1',
      '-addext',
      'subjectAltName=IP:127.0.0.1',
      '-keyout',
      key,
      '-out',
      cert,
    ],
    { stdio: 'ignore' },
  );
  const pem = { key: readFileSync(key), cert: readFileSync(cert) };
  await rm(dir, { recursive: true, force: true });
  const der = new X509Certificate(pem.cert).publicKey.export({ type: 'spki', format: 'der' });
  return { ...pem, spki: createHash('sha256').update(der).digest('base64') };
}

/**
 * Serves `root` (on `port`, or a free one); resolves with { url, port, requests, close }. `tls`
 * ({ key, cert }) makes it HTTPS.
 */
export function serveSite(root, { tls = null, port = 0 } = {}) {
  const requests = [];
  const handler = async (req, res) => {
    const { pathname } = new URL(req.url, 'http://127.0.0.1');
    requests.push(pathname);
    let file = path.resolve(root, `.${decodeURIComponent(pathname)}`);
    if (file !== path.resolve(root) && !file.startsWith(path.resolve(root) + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      if ((await stat(file)).isDirectory()) {
        if (!pathname.endsWith('/')) {
          res.writeHead(301, { Location: `${pathname}/` }).end();
          return;
        }
        file = path.join(file, 'index.html');
      }
      const body = await readFile(file);
      res.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream',
        ...HEADERS,
      });
      res.end(body);
    } catch {
      res.writeHead(404, HEADERS).end();
    }
  };
  const server = tls ? createHttps(tls, handler) : createHttp(handler);
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const { port: bound } = server.address();
      resolve({
        url: `${tls ? 'https' : 'http'}://127.0.0.1:${bound}/`,
        port: bound,
        requests,
        close: () =>
          new Promise((done) => {
            server.closeAllConnections?.();
            server.close(() => done());
          }),
      });
    });
  });
}
