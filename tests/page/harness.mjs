// Shared set-up of the page suite: a fresh build of the page, served on 127.0.0.1, and one
// headless Chromium for the whole suite. Each test gets its own context and page.
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launchChromium } from '../../tools/page/chromium.mjs';
import { serveStatic } from '../../tools/page/serve.mjs';
import { HANG_GUARD_MS } from '../support/hang-guard.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// DOVRO_PAGE_SINGLE_FILE=1 runs the suite against dovro.html opened from disk; the cases that
// need the page served as separate files (routes, other servers) are skipped then.
export const SINGLE_FILE = process.env.DOVRO_PAGE_SINGLE_FILE === '1';
export const servedOnly = SINGLE_FILE ? 'needs the page served as separate files' : false;
// A stand-in shell host: the single file only ever runs in a plain browser.
export const shellOnly = SINGLE_FILE ? 'needs the shell host' : false;

// Chromium says this about any meta policy that carries frame-ancestors; the header copy of the
// policy is where that directive takes effect.
const EXPECTED_CONSOLE = [/frame-ancestors' is ignored when delivered via a <meta> element/];

export async function startHarness() {
  const pageDir = await mkdtemp(path.join(os.tmpdir(), 'dovro-page-'));
  execFileSync(process.execPath, [path.join(root, 'tools/page/build.mjs'), pageDir], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const server = await serveStatic(pageDir);
  const pageUrl = SINGLE_FILE ? pathToFileURL(path.join(pageDir, 'dovro.html')).href : server.url;
  const browser = await launchChromium();
  const contexts = new Set();
  const closers = [];

  /**
   * Opens the page in a new context. `ready` waits for the load badge to read "Ready";
   * `clipboard` grants clipboard access; `setup(page)` runs before navigation (routes, scripts);
   * `url` loads another server's copy of the page; `waitUntil` is the navigation's end to wait for.
   * `page.problems` collects page errors and unexpected console errors.
   */
  async function openPage({
    ready = true,
    clipboard = false,
    setup,
    viewport,
    url = pageUrl,
    waitUntil = 'load',
  } = {}) {
    const context = await browser.newContext({
      acceptDownloads: true,
      viewport: viewport ?? { width: 1100, height: 820 },
    });
    contexts.add(context);
    // Playwright's own 30 s would fail a test on a busy machine; only a hang should.
    context.setDefaultTimeout(HANG_GUARD_MS);
    if (clipboard) {
      // A page from disk has no origin to name: the grant then covers the context.
      const where = SINGLE_FILE ? {} : { origin: server.url.replace(/\/$/, '') };
      await context.grantPermissions(['clipboard-read', 'clipboard-write'], where);
    }
    const page = await context.newPage();
    page.problems = [];
    page.on('pageerror', (error) => page.problems.push(`pageerror: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() !== 'error') return;
      const text = message.text();
      if (!EXPECTED_CONSOLE.some((pattern) => pattern.test(text))) page.problems.push(text);
    });
    if (setup) await setup(page);
    await page.goto(url, { waitUntil });
    if (ready) await page.locator('#vault-load-status.ready').waitFor();
    return page;
  }

  async function close() {
    for (const context of contexts) await context.close().catch(() => {});
    await browser.close();
    await server.close();
    for (const closeServer of closers) await closeServer();
    await rm(pageDir, { recursive: true, force: true });
  }

  // A second server of the same page whose every response carries `headers`; `files` maps a path
  // to content served in place of the built file.
  async function serveWith(headers, files = {}) {
    const extra = await serveStatic(pageDir, files, { headers });
    closers.push(extra.close);
    return extra.url;
  }

  return { url: pageUrl, pageDir, openPage, serveWith, close };
}

/** Records every text a status element shows, and whether a submit was disabled meanwhile. */
export async function recordStatuses(page, statusId, submitId) {
  await page.evaluate(
    ([statusId, submitId]) => {
      const status = document.getElementById(statusId);
      const submit = document.getElementById(submitId);
      window.__statusLog = [];
      new MutationObserver(() => {
        window.__statusLog.push({
          text: status.textContent,
          className: status.className,
          submitDisabled: submit.disabled,
        });
      }).observe(status, { childList: true, characterData: true, subtree: true });
    },
    [statusId, submitId],
  );
}

export function statusLog(page) {
  return page.evaluate(() => window.__statusLog);
}
