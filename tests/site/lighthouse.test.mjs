// Lighthouse (the npm package) on the hosted page, served over HTTPS as a deployer would, in the
// same system Chromium as the other site tests: its installable-app, accessibility and
// best-practice audits. The scores are printed as diagnostics; the test holds accessibility at
// 100, the page installable, and no best-practice audit failing but the source maps the page
// does not ship. Lighthouse's own mobile screen and touch; its network throttling is off, since
// no audit here measures time.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import lighthouse from 'lighthouse';
import puppeteer from 'puppeteer-core';

import { serveSite, throwawayCertificate } from './server.mjs';
import { buildSignedSite, HANG_GUARD_MS, removeDir } from './harness.mjs';
import { CHROMIUM_ARGS, CHROMIUM_PATH } from '../../tools/page/chromium.mjs';

const CATEGORIES = ['pwa', 'accessibility', 'best-practices'];
// Audits the page is known to miss, with the reason; any other failing audit fails the test.
const KNOWN = {
  // The page ships its bundles without source maps, on purpose: nothing but the release's files.
  'valid-source-maps': 'no source maps are published',
};

let site;
let server;
let browser;
before(async () => {
  site = await buildSignedSite();
  const tls = await throwawayCertificate();
  server = await serveSite(site.siteDir, { tls });
  browser = await puppeteer.launch({
    browser: 'chrome',
    executablePath: CHROMIUM_PATH,
    headless: true,
    protocolTimeout: HANG_GUARD_MS,
    args: [...CHROMIUM_ARGS, `--ignore-certificate-errors-spki-list=${tls.spki}`],
  });
});
after(async () => {
  await browser?.close();
  await server?.close();
  await removeDir(site?.dir);
});

/** Every audit of a category that counts and did not pass, as "id: title". */
function failing(lhr, category) {
  return lhr.categories[category].auditRefs
    .map((ref) => lhr.audits[ref.id])
    .filter((a) => ['binary', 'numeric'].includes(a.scoreDisplayMode) && a.score !== null && a.score < 1)
    .map((a) => a.id);
}

test('Lighthouse: installable, accessibility 100, best practices kept', async (t) => {
  const port = Number(new URL(browser.wsEndpoint()).port);
  const result = await lighthouse(
    `${server.url}chat/`,
    { port, logLevel: 'error', onlyCategories: CATEGORIES },
    {
      extends: 'lighthouse:default',
      settings: {
        throttlingMethod: 'provided',
        // Lighthouse's own waits only as the suite's hang guard, never a limit a slow machine meets.
        maxWaitForLoad: HANG_GUARD_MS,
        maxWaitForFcp: HANG_GUARD_MS,
      },
    },
  );
  const { lhr } = result;
  assert.deepEqual(lhr.runtimeError ?? null, null);
  for (const category of CATEGORIES) {
    const fails = failing(lhr, category);
    t.diagnostic(
      `${lhr.categories[category].title}: ${Math.round(lhr.categories[category].score * 100)}` +
        (fails.length ? ` (not passed: ${fails.join(', ')})` : ''),
    );
  }
  t.diagnostic(`Lighthouse ${lhr.lighthouseVersion} in ${lhr.environment.hostUserAgent}`);

  assert.equal(lhr.audits['installable-manifest'].score, 1, 'installable');
  assert.equal(lhr.audits['is-on-https'].score, 1);
  assert.deepEqual(failing(lhr, 'accessibility'), []);
  assert.equal(lhr.categories.accessibility.score, 1);
  for (const category of ['pwa', 'best-practices']) {
    assert.deepEqual(
      failing(lhr, category).filter((id) => !(id in KNOWN)),
      [],
      category,
    );
  }
});
