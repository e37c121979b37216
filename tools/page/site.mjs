// Builds the hosted site that SITE_HOST names, as a static folder anyone can serve:
//   node tools/page/site.mjs [PAGE_DIR [SITE_DIR]]      (defaults build/page and build/site)
// SITE_DIR/chat/ is the built page (the same files the app embeds, under the same names) made an
// offline web app: its document carries the site's policy, a manifest and the update notice, and
// a service worker keeps every file of the release. SITE_DIR/verify/ is the integrity record of
// every file under chat/, signed with the release key that DOVRO_SITE_KEY names (a file path; the
// key never enters the repository); without one the record is marked unsigned, and this says so.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';

import identity from '../../ui/identity.json' with { type: 'json' };
import { iconPng, maskablePng } from './site-icons.mjs';
import {
  RECORD_NAME,
  SIGNATURE_NAME,
  buildRecord,
  keyFingerprint,
  publishedKey,
  readReleaseKey,
  signRecord,
} from './site-record.mjs';
import { verifyPage } from './site-verify-page.mjs';
import { BUNDLE_OPTIONS } from './bundle-options.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// The page's files as the page build writes them; the site serves them unchanged but the document.
const PAGE_FILES = ['styles.css', 'app.js', 'sodium.js', 'chat.js', 'worker.js', 'pdf.js', 'pdf-worker.js'];
export const SITE_SCRIPT = 'site.js';
export const SITE_STYLES = 'site.css';
export const SERVICE_WORKER = 'service-worker.js';
export const MANIFEST = 'manifest.webmanifest';
export const ICONS = [256, 512];
const iconName = (size) => `icon-${size}.png`;
const MASKABLE_ICON = 'icon-maskable-512.png';

const UPDATE_NOTICE = [
  '<div id="app-update" class="app-update" role="status" hidden>',
  '  <p>A new version of this page is ready: reload to use it</p>',
  '  <button type="button" id="app-update-reload" class="app-btn-small">Reload</button>',
  '</div>',
].join('\n');

const hashSource = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

function replaceOnce(html, from, to) {
  const at = html.indexOf(from);
  if (at < 0 || html.indexOf(from, at + 1) >= 0) {
    throw new Error(`the page document must hold exactly one ${from}`);
  }
  return html.slice(0, at) + to + html.slice(at + from.length);
}

/**
 * The site's policy, carried by the document: scripts only from the site itself (the page's, the
 * crypto worker and the service worker), the one inline style block by its hash, no connection
 * at all (the service worker's fetches are its own, outside the page's policy).
 */
export function sitePolicy(inlineStyle) {
  return [
    "default-src 'none'",
    "script-src 'self' 'wasm-unsafe-eval'",
    "worker-src 'self'",
    `style-src 'self' ${hashSource(inlineStyle)}`,
    "img-src 'self' data: blob:",
    "manifest-src 'self'",
    "connect-src 'none'",
    "form-action 'none'",
    "base-uri 'none'",
  ].join('; ');
}

/** The app's page document made the site's. */
export function siteDocument(html, styleNonceMarker) {
  let doc = replaceOnce(html, ` nonce="${styleNonceMarker}"`, '');
  const style = /<style>([\s\S]*?)<\/style>/.exec(doc);
  if (!style) throw new Error('the page document has no <style> element');
  const meta = /<meta http-equiv="Content-Security-Policy" content="[^"]*">/.exec(doc);
  if (!meta) throw new Error('the page document has no policy <meta> element');
  doc = replaceOnce(
    doc,
    meta[0],
    `<meta http-equiv="Content-Security-Policy" content="${sitePolicy(style[1])}">`,
  );
  const head = [
    `<link rel="manifest" href="./${MANIFEST}">`,
    `<link rel="icon" type="image/png" sizes="256x256" href="./${iconName(256)}">`,
    `<link rel="apple-touch-icon" href="./${iconName(256)}">`,
    '<meta name="theme-color" content="#ffffff">',
    '<meta name="description" content="Seal a short message behind a secret phrase, and open it again: offline, in this browser.">',
  ].join('\n');
  doc = replaceOnce(
    doc,
    '<link rel="stylesheet" href="./styles.css">',
    `<link rel="stylesheet" href="./styles.css">\n${head}`,
  );
  // After the page's own style element, so that its touch-screen rules win over the desktop ones.
  doc = replaceOnce(
    doc,
    '</style>\n</head>',
    `</style>\n<link rel="stylesheet" href="./${SITE_STYLES}">\n</head>`,
  );
  doc = replaceOnce(doc, '<body>\n', `<body>\n${UPDATE_NOTICE}\n`);
  return replaceOnce(
    doc,
    '<script src="./app.js"></script>',
    `<script src="./app.js"></script>\n<script src="./${SITE_SCRIPT}"></script>`,
  );
}

function manifest() {
  return `${JSON.stringify(
    {
      id: './',
      name: `${identity.productName} — Halvane Encryption Vault`,
      short_name: identity.productName,
      description: 'Seal a short message behind a secret phrase, and open it again, offline.',
      lang: 'en',
      start_url: './',
      scope: './',
      display: 'standalone',
      background_color: '#ffffff',
      theme_color: '#ffffff',
      icons: [
        ...ICONS.map((size) => ({
          src: `./${iconName(size)}`,
          sizes: `${size}x${size}`,
          type: 'image/png',
          purpose: 'any',
        })),
        { src: `./${MASKABLE_ICON}`, sizes: '512x512', type: 'image/png', purpose: 'maskable' },
      ],
    },
    null,
    2,
  )}\n`;
}

async function bundle(entry, define = {}) {
  const result = await build({
    ...BUNDLE_OPTIONS,
    entryPoints: [path.join(root, entry)],
    define,
  });
  return Buffer.from(result.outputFiles[0].contents);
}

/** The service worker of a release: the names and sums of every other file under chat/. */
export async function serviceWorker(files) {
  const list = files.map(([name, bytes]) => [name, createHash('sha256').update(bytes).digest('hex')]);
  list.sort(([a], [b]) => (a < b ? -1 : 1));
  const release = createHash('sha256').update(JSON.stringify(list)).digest('hex').slice(0, 16);
  return bundle('ui/site/service-worker.js', {
    __DOVRO_SITE_FILES__: JSON.stringify(list),
    __DOVRO_SITE_RELEASE__: JSON.stringify(release),
  });
}

function commitOf() {
  if (process.env.DOVRO_SITE_COMMIT) return process.env.DOVRO_SITE_COMMIT;
  try {
    const run = (...args) =>
      execFileSync('git', args, { cwd: root, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    const head = run('rev-parse', 'HEAD').trim();
    return run('status', '--porcelain', '--untracked-files=no').trim() ? `${head}-modified` : head;
  } catch {
    return 'unknown';
  }
}

/**
 * Writes the chat/ files of `files` ([name, bytes], the service worker among them), the record
 * over them and its signature. Also used by the tests to publish a changed release.
 */
export async function writeRelease(siteDir, files, { keyFile = null, commit = commitOf() } = {}) {
  const chatDir = path.join(siteDir, 'chat');
  const verifyDir = path.join(siteDir, 'verify');
  await mkdir(chatDir, { recursive: true });
  await mkdir(verifyDir, { recursive: true });
  const sorted = [...files].sort(([a], [b]) => (a < b ? -1 : 1));
  for (const [name, bytes] of sorted) await writeFile(path.join(chatDir, name), bytes);
  const key = keyFile ? await readReleaseKey(keyFile) : null;
  const record = buildRecord({
    version: identity.version,
    commit,
    site: process.env.DOVRO_SITE_HOST ?? identity.siteHost,
    files: sorted.map(([name, bytes]) => [`chat/${name}`, bytes]),
    publicKey: key?.publicKey ?? null,
  });
  await writeFile(path.join(verifyDir, RECORD_NAME), record);
  await rm(path.join(verifyDir, SIGNATURE_NAME), { force: true });
  if (key) await writeFile(path.join(verifyDir, SIGNATURE_NAME), await signRecord(record, key.secretKey));
  await writeFile(path.join(verifyDir, 'index.html'), verifyPage(JSON.parse(record), Boolean(key)));
  return { record, key };
}

/** The chat/ files of the page built in `pageDir`, the service worker not yet among them. */
export async function pageFiles(pageDir) {
  const policy = JSON.parse(await readFile(path.join(root, 'ui/policy.json'), 'utf8'));
  const files = [];
  for (const name of PAGE_FILES) files.push([name, await readFile(path.join(pageDir, name))]);
  const html = await readFile(path.join(pageDir, 'index.html'), 'utf8');
  files.push(['index.html', Buffer.from(siteDocument(html, policy.styleNonceMarker))]);
  files.push([SITE_SCRIPT, await bundle('ui/site/main.js')]);
  files.push([SITE_STYLES, await readFile(path.join(root, 'ui/site/site.css'))]);
  files.push([MANIFEST, Buffer.from(manifest())]);
  for (const size of ICONS) files.push([iconName(size), await iconPng(path.join(root, 'icons'), size)]);
  files.push([MASKABLE_ICON, await maskablePng(path.join(root, 'icons'))]);
  return files;
}

/** The whole site from a built page. */
export async function buildSite(pageDir, siteDir, options = {}) {
  await rm(siteDir, { recursive: true, force: true });
  const files = await pageFiles(pageDir);
  files.push([SERVICE_WORKER, await serviceWorker(files)]);
  // The site's root sends a visitor on to the page.
  await mkdir(siteDir, { recursive: true });
  await writeFile(
    path.join(siteDir, 'index.html'),
    '<!DOCTYPE html>\n<html lang="en"><head><meta charset="UTF-8"><title>DOVRO</title>' +
      `<meta http-equiv="Content-Security-Policy" content="default-src 'none'; img-src 'self'">` +
      '<link rel="icon" type="image/png" sizes="256x256" href="chat/icon-256.png">' +
      '<meta http-equiv="refresh" content="0; url=chat/"></head>' +
      '<body><p><a href="chat/">The DOVRO vault page</a> · <a href="verify/">its signed record</a></p></body></html>\n',
  );
  return writeRelease(siteDir, files, options);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const pageDir = path.resolve(process.argv[2] ?? path.join(root, 'build/page'));
  const siteDir = path.resolve(process.argv[3] ?? path.join(root, 'build/site'));
  const keyFile = process.env.DOVRO_SITE_KEY || null;
  const { key } = await buildSite(pageDir, siteDir, { keyFile });
  console.log(`site built into ${path.relative(process.cwd(), siteDir) || '.'}`);
  if (key) {
    console.log(`record signed by the key with fingerprint ${keyFingerprint(key.publicKey)}`);
    const published = publishedKey();
    if (!published) {
      console.log('warning: this build publishes no release key (DOVRO_SITE_PUBLIC_KEY is empty)');
    } else if (!published.equals(key.publicKey)) {
      console.log(
        `warning: that is not the published release key (${keyFingerprint(published)}); checks against it will fail`,
      );
    }
  } else {
    console.log('record UNSIGNED: no release key (set DOVRO_SITE_KEY to the key file to sign it)');
  }
}
