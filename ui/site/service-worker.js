// The hosted page's service worker: it keeps this release's files and serves them, so the page
// opens with no network at all once it has been opened once. The build writes the release's file
// list with each file's SHA-256 into __DOVRO_SITE_FILES__; any change to a file changes this
// script, which is how the browser's own update check finds a new release. A new release is
// fetched, checked against its sums and kept beside the old one, and waits: the page asks the
// person to reload, and only their reload lets it take over. Nothing else is ever fetched.
/* global __DOVRO_SITE_FILES__, __DOVRO_SITE_RELEASE__ */
import { SKIP_WAITING } from './update-message.js';

const FILES = __DOVRO_SITE_FILES__; // [[name, sha256 hex], ...], names relative to this script
const RELEASE = __DOVRO_SITE_RELEASE__;
const CACHE_PREFIX = 'dovro-chat-';
const CACHE = CACHE_PREFIX + RELEASE;
const DOCUMENT = 'index.html';

const scopeUrl = (name) => new URL(name, self.registration.scope).href;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// Every file of the release, fetched past the browser's HTTP cache and checked against its sum,
// so a release is kept whole or not at all (a deploy caught half-way fails here and is tried
// again at the next update check).
async function fetchRelease() {
  const cache = await caches.open(CACHE);
  await Promise.all(
    FILES.map(async ([name, sum]) => {
      const response = await fetch(scopeUrl(name), { cache: 'no-store', credentials: 'omit' });
      if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
      const body = await response.clone().arrayBuffer();
      const got = hex(await crypto.subtle.digest('SHA-256', body));
      if (got !== sum) throw new Error(`${name} does not match this release`);
      await cache.put(scopeUrl(name), response);
    }),
  );
}

self.addEventListener('install', (event) => {
  event.waitUntil(fetchRelease());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const key of await caches.keys()) {
        if (key.startsWith(CACHE_PREFIX) && key !== CACHE) await caches.delete(key);
      }
      // The first release takes the page that installed it, so it works offline from then on.
      await self.clients.claim();
    })(),
  );
});

self.addEventListener('message', (event) => {
  if (event.data === SKIP_WAITING) self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (request.mode === 'navigate' || name === '') name = DOCUMENT;
  event.respondWith(
    (async () => {
      const cache = await caches.open(CACHE);
      const kept = await cache.match(scopeUrl(name));
      // A file that is not part of the release goes to the network as it would without us.
      return kept ?? fetch(request);
    })(),
  );
});
