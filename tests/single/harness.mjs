// The single-file page (dovro.html) opened straight from disk in real browsers: the system's
// Chromium and Firefox ESR, both through puppeteer-core (Firefox over WebDriver BiDi, so no
// separate driver), never a browser a tool downloads. One fresh build of the page per run.
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, readdir, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// Long enough for the slowest honest run on a busy machine; only a hang guard.
export const HANG_GUARD_MS = 120_000;

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export const BROWSERS = {
  chromium: (downloads) =>
    puppeteer.launch({
      browser: 'chrome',
      executablePath: process.env.DOVRO_CHROMIUM ?? '/usr/bin/chromium',
      headless: true,
      args: CHROMIUM_ARGS,
      protocolTimeout: HANG_GUARD_MS,
      downloadBehavior: { policy: 'allow', downloadPath: downloads },
    }),
  firefox: (downloads) =>
    puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.DOVRO_FIREFOX ?? '/usr/bin/firefox-esr',
      headless: true,
      protocolTimeout: HANG_GUARD_MS,
      extraPrefsFirefox: {
        'browser.download.dir': downloads,
        'browser.download.folderList': 2,
        'browser.download.useDownloadDir': true,
        'browser.download.always_ask_before_handling_new_types': false,
        'browser.download.start_downloads_in_tmp_dir': false,
        // Nothing of the browser's own may reach a network either.
        'network.captive-portal-service.enabled': false,
        'network.connectivity-service.enabled': false,
        'app.update.enabled': false,
        // The login manager says on the browser's output what it would offer to save.
        'signon.debug': true,
        'devtools.console.stdout.chrome': true,
      },
    }),
};

/** Builds the page into a fresh folder; returns its path and the single file's address. */
export async function buildPage() {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'dovro-single-'));
  execFileSync(process.execPath, [path.join(root, 'tools/page/build.mjs'), dir], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  return { dir, file: path.join(dir, 'dovro.html'), url: pathToFileURL(path.join(dir, 'dovro.html')).href };
}

/**
 * One browser of `kind` for a group of tests, with its own download folder. `open()` loads the
 * single file in a new page; `before(page)` runs first (preload scripts); `ready` waits for the
 * load badge's "Ready". Each page records its requests and its page errors.
 */
export async function startBrowser(kind, url) {
  const downloads = await mkdtemp(path.join(os.tmpdir(), `dovro-downloads-${kind}-`));
  const browser = await BROWSERS[kind](downloads);
  const pages = new Set();
  // What the browser's login manager reported (Firefox's, with the debug preference above).
  const loginLog = [];
  let partial = '';
  browser.process()?.stdout?.on('data', (chunk) => {
    const lines = (partial + chunk).split('\n');
    partial = lines.pop();
    loginLog.push(...lines.filter((line) => /LoginManager/.test(line)));
  });

  async function open({ ready = true, before } = {}) {
    const page = await browser.newPage();
    pages.add(page);
    page.setDefaultTimeout(HANG_GUARD_MS);
    page.requests = [];
    page.problems = [];
    page.on('request', (request) => page.requests.push(request.url()));
    page.on('pageerror', (error) => page.problems.push(`pageerror: ${error.message}`));
    if (before) await before(page);
    await page.goto(url, { waitUntil: 'load' });
    if (ready) await waitForBadge(page, 'Ready');
    return page;
  }

  async function close() {
    for (const page of pages) await page.close().catch(() => {});
    await browser.close();
    await rm(downloads, { recursive: true, force: true });
  }

  /**
   * Waits for a file whose name matches `pattern` to be complete in the download folder (no
   * browser's partial file beside it) and returns its text.
   */
  async function downloaded(pattern) {
    const deadline = Date.now() + HANG_GUARD_MS;
    for (;;) {
      const all = await readdir(downloads);
      const name = all.find((entry) => pattern.test(entry));
      const partial = all.some((entry) => /\.(part|crdownload)$/.test(entry));
      if (name && !partial) {
        const text = await readFile(path.join(downloads, name), 'utf8');
        if (text !== '') {
          await rm(path.join(downloads, name));
          return { name, text };
        }
      }
      if (Date.now() > deadline) throw new Error(`no download matching ${pattern} arrived in ${downloads}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  return { kind, browser, downloads, loginLog, open, close, downloaded };
}

/** Waits until the load badge reads `text` (exactly), and returns its class list. */
export async function waitForBadge(page, text) {
  await waitInPage(
    page,
    `the load badge to read "${text}"`,
    (text) => document.getElementById('vault-load-status')?.textContent === text,
    text,
  );
  return page.$eval('#vault-load-status', (el) => el.className);
}

/**
 * Waits until `predicate(...args)`, run in the page, is truthy. Not puppeteer's waitForFunction:
 * in Firefox ESR 140 its poller builds the predicate with Function(), which the file's own policy
 * blocks; a plain evaluate is not subject to it. Polls the page until the hang guard.
 */
export async function waitInPage(page, what, predicate, ...args) {
  const deadline = Date.now() + HANG_GUARD_MS;
  for (;;) {
    if (await page.evaluate(predicate, ...args)) return;
    if (Date.now() > deadline) throw new Error(`${what} never came within ${HANG_GUARD_MS} ms`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

/** Waits until the status line `id` shows something other than the working text; returns it. */
export async function settledStatus(page, id, working) {
  await waitInPage(
    page,
    `status line ${id} to settle`,
    (id, working) => {
      const text = document.getElementById(id)?.textContent ?? '';
      return text !== '' && text !== working;
    },
    id,
    working,
  );
  return page.$eval(`#${id}`, (el) => ({ text: el.textContent, className: el.className }));
}

/** Puts text into a field the way a paste does: one input event carrying the whole text. */
export function pasteInto(page, selector, text) {
  return page.evaluate(
    (selector, text) => {
      const field = document.querySelector(selector);
      field.focus();
      field.select();
      if (!document.execCommand('insertText', false, text)) {
        field.value = text;
        field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertFromPaste' }));
      }
    },
    selector,
    text,
  );
}
