// The hosted page's side of its service worker: registers it, and when a new release has been
// fetched and is waiting, says so ("A new version of this page is ready: reload to use it"). The
// page in use keeps running the release it was loaded with; only the person's reload (the
// notice's button, which lets the waiting release take over first) brings in the new one.
import { SKIP_WAITING } from './update-message.js';

export const UPDATE_NOTICE_ID = 'app-update';
export const UPDATE_RELOAD_ID = 'app-update-reload';
const WORKER_URL = './service-worker.js';
// A page left open for days still hears of a release: the browser's own check runs when the page
// is loaded; this one when the person comes back to it, at most once an hour.
const RECHECK_MS = 60 * 60 * 1000;

function showNotice(waiting) {
  const notice = document.getElementById(UPDATE_NOTICE_ID);
  const reload = document.getElementById(UPDATE_RELOAD_ID);
  if (!notice || !reload) return;
  notice.hidden = false;
  reload.onclick = () => {
    reload.disabled = true;
    let reloaded = false;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (reloaded) return;
      reloaded = true;
      location.reload();
    });
    waiting.postMessage(SKIP_WAITING);
  };
}

function watch(registration) {
  // A release that finished installing while no page was open waits for the next load.
  if (registration.waiting && navigator.serviceWorker.controller) showNotice(registration.waiting);
  registration.addEventListener('updatefound', () => {
    const installing = registration.installing;
    if (!installing) return;
    installing.addEventListener('statechange', () => {
      // With no controller this is the first release, which takes the page at once: no notice.
      if (installing.state === 'installed' && navigator.serviceWorker.controller) {
        showNotice(installing);
      }
    });
  });
  let checked = Date.now();
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState !== 'visible' || Date.now() - checked < RECHECK_MS) return;
    checked = Date.now();
    registration.update().catch(() => {});
  });
}

export function startUpdates() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker
    .register(WORKER_URL, { scope: './', updateViaCache: 'none' })
    .then(watch)
    .catch((error) => console.error(`DOVRO: offline copy not kept: ${error?.message ?? error}`));
}
