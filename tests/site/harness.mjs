// The hosted site in real browsers: the system's Chromium with a phone's screen and touch (two
// profiles), and Firefox ESR over WebDriver BiDi, both through puppeteer-core, never a browser a
// tool downloads. One fresh build of the page and the site per run, signed with a throwaway key.
import { execFileSync } from 'node:child_process';
import { cp, mkdir, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

import { buildSite, serviceWorker, SERVICE_WORKER, writeRelease } from '../../tools/page/site.mjs';
import { makeReleaseKey } from '../../tools/page/site-record.mjs';
import { CHROMIUM_ARGS, CHROMIUM_PATH } from '../../tools/page/chromium.mjs';
import { HANG_GUARD_MS, waitInPage } from '../single/harness.mjs';

export { HANG_GUARD_MS, pasteInto, settledStatus, waitForBadge, waitInPage } from '../single/harness.mjs';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const SCREENSHOTS = path.join(ROOT, 'build/screenshots');

const MOBILE_UA =
  'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0.0.0 Mobile Safari/537.36';

/** The browsers and screens the site is tried in. */
export const PROFILES = {
  'phone-360x640': { browser: 'chromium', viewport: { width: 360, height: 640, deviceScaleFactor: 2 } },
  'phone-390x844': { browser: 'chromium', viewport: { width: 390, height: 844, deviceScaleFactor: 3 } },
  firefox: { browser: 'firefox', viewport: null },
};

/** A throwaway release key in a folder of its own; returns the key file's path and the pair. */
export async function throwawayKey(dir) {
  const pair = await makeReleaseKey();
  const file = path.join(dir, `key-${pair.publicKey.toString('hex').slice(0, 8)}`);
  await writeFile(file, `${pair.secretKey.toString('base64')}\n`, { mode: 0o600 });
  return { file, ...pair };
}

/** Builds the page and the site signed with a throwaway key into a fresh folder. */
export async function buildSignedSite() {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'dovro-site-'));
  const pageDir = path.join(dir, 'page');
  const siteDir = path.join(dir, 'site');
  execFileSync(process.execPath, [path.join(ROOT, 'tools/page/build.mjs'), pageDir], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const key = await throwawayKey(dir);
  await buildSite(pageDir, siteDir, { keyFile: key.file, commit: 'test-commit' });
  return { dir, siteDir, key };
}

/** A copy of the site that a test may change (a release of its own). */
export async function copySite(siteDir) {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'dovro-site-copy-'));
  await cp(siteDir, dir, { recursive: true });
  return dir;
}

/**
 * Publishes a new release into `siteDir`: `change(name, bytes)` may return changed bytes for a
 * file of chat/; the service worker and the signed record are written anew, as a build would.
 */
export async function publishChanged(siteDir, keyFile, change) {
  const chat = path.join(siteDir, 'chat');
  const files = [];
  for (const name of (await readdir(chat)).sort()) {
    if (name === SERVICE_WORKER) continue;
    const bytes = await readFile(path.join(chat, name));
    files.push([name, change(name, bytes) ?? bytes]);
  }
  files.push([SERVICE_WORKER, await serviceWorker(files)]);
  await writeRelease(siteDir, files, { keyFile, commit: 'test-commit-2' });
}

function launch(kind, { spki }) {
  if (kind === 'chromium') {
    return puppeteer.launch({
      browser: 'chrome',
      executablePath: CHROMIUM_PATH,
      headless: true,
      protocolTimeout: HANG_GUARD_MS,
      // The throwaway certificate is trusted as a deployer's real one would be, so that the
      // service worker may register over HTTPS.
      args: [...CHROMIUM_ARGS, `--ignore-certificate-errors-spki-list=${spki}`],
    });
  }
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.DOVRO_FIREFOX ?? '/usr/bin/firefox-esr',
    headless: true,
    protocolTimeout: HANG_GUARD_MS,
    acceptInsecureCerts: true,
    extraPrefsFirefox: {
      'network.captive-portal-service.enabled': false,
      'network.connectivity-service.enabled': false,
      'app.update.enabled': false,
      'dom.serviceWorkers.enabled': true,
    },
  });
}

/** One browser of a profile; `open(url)` loads a page in it with the profile's screen. */
export async function startProfile(name, { spki }) {
  const profile = PROFILES[name];
  const browser = await launch(profile.browser, { spki });
  const pages = new Set();
  /** `before(page)` runs ahead of the load (scripts for every new document, say). */
  async function open(url, { ready = true, before } = {}) {
    const page = await browser.newPage();
    pages.add(page);
    page.setDefaultTimeout(HANG_GUARD_MS);
    page.problems = [];
    page.requests = [];
    page.on('request', (request) => page.requests.push(request.url()));
    page.on('pageerror', (error) => page.problems.push(`pageerror: ${error.message}`));
    if (profile.viewport) {
      await page.emulate({
        viewport: { ...profile.viewport, isMobile: true, hasTouch: true },
        userAgent: MOBILE_UA,
      });
    }
    await before?.(page);
    await page.goto(url, { waitUntil: 'load' });
    if (ready) await waitForReady(page);
    return page;
  }
  /** A tap on a phone, a click elsewhere. */
  const press = (page, selector) => (profile.viewport ? page.tap(selector) : page.click(selector));
  async function close() {
    for (const page of pages) await page.close().catch(() => {});
    await browser.close();
  }
  return { name, profile, browser, open, press, close };
}

export function waitForReady(page) {
  return waitInPage(page, 'the load badge to read "Ready"', () => {
    return document.getElementById('vault-load-status')?.textContent === 'Ready';
  });
}

/** Waits until the page is controlled by its service worker (its files kept for offline use). */
export function waitForOfflineCopy(page) {
  return waitInPage(page, 'the service worker to control the page', async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return Boolean(navigator.serviceWorker.controller && registration?.active?.state === 'activated');
  });
}

/** The page's screen into build/screenshots/NAME.png; `fullPage`: all of it, scrolled or not. */
export async function screenshot(page, name, { fullPage = false } = {}) {
  await mkdir(SCREENSHOTS, { recursive: true });
  const file = path.join(SCREENSHOTS, `${name}.png`);
  await page.screenshot({ path: file, fullPage });
  return file;
}

export const removeDir = (dir) => rm(dir, { recursive: true, force: true });
