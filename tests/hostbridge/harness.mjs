// Serves the built host bridge script with a small fixture page on 127.0.0.1 (the page asks the
// page's own host module, as the panels do), and opens pages in one headless Chromium with a
// stubbed host installed before any page script runs.
import { readFile, readdir } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { PAGE_DIR, ROOT, launchChromium, serve } from '../support/browser.mjs';
import { HANG_GUARD_MS } from '../support/hang-guard.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const APP_JS = path.join(PAGE_DIR, 'app.js');

const LOAD_AT_ONCE = '<script src="/app.js"></script>';
// Loads the script only after the document is parsed, so its start routine runs at once.
const LOAD_LATE = `<script>
  window.__test.lateLoad = new Promise((resolve) => {
    document.addEventListener('DOMContentLoaded', () => {
      const s = document.createElement('script');
      s.src = '/app.js';
      s.onload = resolve;
      document.body.appendChild(s);
    });
  });
</script>`;

/** The page's script sources (and the JSON they import) as modules under /ui/, so the fixture asks the real host. */
async function uiModules() {
  const modules = {};
  for (const entry of await readdir(path.join(ROOT, 'ui'), { recursive: true, withFileTypes: true })) {
    if (!entry.isFile() || !/\.(js|json)$/.test(entry.name)) continue;
    const file = path.join(entry.parentPath, entry.name);
    modules[`/${path.relative(ROOT, file).split(path.sep).join('/')}`] = await readFile(file);
  }
  return modules;
}

/** Serves the built app.js and the fixture pages (loading it at once, or after parsing). */
export async function startServer() {
  await readFile(APP_JS).catch(() => {
    throw new Error(`${APP_JS} is missing: run scripts/setup.sh --test first`);
  });
  const fixture = await readFile(path.join(here, 'fixtures/page.html'), 'utf8');
  return serve({
    ...(await uiModules()),
    '/page.html': fixture.replace('<!--APP-->', LOAD_AT_ONCE),
    '/late.html': fixture.replace('<!--APP-->', LOAD_LATE),
  });
}

export { launchChromium as launchBrowser };

/**
 * Runs in the page before any of its scripts. `cfg.shell`: answers of the command bridge by
 * command name ({ resolve } or { reject }), or "no-invoke" for a global without its function.
 * `cfg.webkit`: the message handlers to register, or a raw "no-handlers" / "empty-handlers" host.
 * `cfg.clipboard`: "stub" (a recording writeText answering `cfg.clipboardAnswer`: resolving, "reject" or
 * "throw"), "no-write" or
 * "none". A shell records the page's file receivers (its `onFile` calls) in `receivers`.
 */
function installHost(cfg) {
  const t = (window.__test = {
    calls: [],
    keeping: [],
    posts: [],
    writes: [],
    receivers: [],
    seen: [],
    answers: cfg.shell || {},
  });
  // What the page tells the shell about unkept vaults goes to a log of its own, apart from the
  // saves, picks and copies the tests count.
  const logOf = (name) => (name === 'set_unkept_vault' ? t.keeping : t.calls);
  if (cfg.shell === 'no-invoke') {
    window.__DOVRO__ = {};
  } else if (cfg.shell) {
    window.__DOVRO__ = {
      invoke(name, args) {
        logOf(name).push({ name, args, argc: arguments.length });
        const answer = t.answers[name] || { resolve: null };
        return 'reject' in answer ? Promise.reject(answer.reject) : Promise.resolve(answer.resolve);
      },
      // Rejects with { message, kind }: a test's reject is that record.
      invokeDetailed(name, args) {
        logOf(name).push({ name, args, argc: arguments.length });
        const answer = t.answers[name] || { resolve: null };
        return 'reject' in answer ? Promise.reject(answer.reject) : Promise.resolve(answer.resolve);
      },
      onFile(receive) {
        t.receivers.push(receive);
      },
    };
  }
  if (cfg.webkit === 'no-handlers') {
    window.webkit = {};
  } else if (cfg.webkit === 'empty-handlers') {
    window.webkit = { messageHandlers: {} };
  } else if (cfg.webkit) {
    const handlers = {};
    for (const name of cfg.webkit) {
      handlers[name] = { postMessage: (message) => t.posts.push({ name, message }) };
    }
    window.webkit = { messageHandlers: handlers };
  }
  if (cfg.clipboard === 'stub') {
    const clipboard = navigator.clipboard;
    clipboard.writeText = function writeText(text) {
      t.writes.push({ text, bound: this === clipboard });
      if (cfg.clipboardAnswer === 'throw') throw new Error('no focus');
      return cfg.clipboardAnswer === 'reject'
        ? Promise.reject(new Error('denied by page'))
        : Promise.resolve('page-write-done');
    };
  } else if (cfg.clipboard === 'no-write') {
    Object.defineProperty(Clipboard.prototype, 'writeText', { value: undefined, configurable: true });
  } else if (cfg.clipboard === 'none') {
    Object.defineProperty(Navigator.prototype, 'clipboard', { get: () => undefined, configurable: true });
  }
}

/** Opens the fixture with the host configured; collects console messages and downloads. */
export async function openPage(context, base, cfg = {}, file = 'page.html') {
  const page = await context.newPage();
  const logs = [];
  const downloads = [];
  const pageErrors = [];
  let waiters = [];
  const notify = () => {
    waiters = waiters.filter((w) => !w());
  };
  page.on('console', (msg) => {
    logs.push({ type: msg.type(), text: msg.text() });
    notify();
  });
  page.on('download', (d) => downloads.push(d));
  page.on('pageerror', (err) => pageErrors.push(err));
  await page.addInitScript(installHost, cfg);
  await page.goto(`${base}/${file}`);
  if (file === 'late.html') await page.evaluate(() => window.__test.lateLoad);

  const test = (fn, arg) => page.evaluate(fn, arg);
  return {
    page,
    logs,
    downloads,
    pageErrors,
    test,
    /** Resolves once a console message matching `pred` has arrived. */
    waitForLog(pred) {
      return new Promise((resolve, reject) => {
        const never = () => reject(new Error(`no console message matching ${pred} came`));
        const timer = setTimeout(never, HANG_GUARD_MS);
        const check = () => {
          const hit = logs.find(pred);
          if (!hit) return false;
          clearTimeout(timer);
          resolve(hit);
          return true;
        };
        if (!check()) waiters.push(check);
      });
    },
    /**
     * Lets the page finish the work already queued (one task turn), then waits until every console
     * message written before that point has reached the test.
     */
    async settle() {
      const id = `settled-${Math.random()}`;
      await page.evaluate((id) => new Promise((r) => setTimeout(() => (console.log(id), r()), 0)), id);
      await this.waitForLog((l) => l.text === id);
    },
    dovroLogs() {
      return logs.filter((l) => l.text.startsWith('DOVRO: '));
    },
  };
}
