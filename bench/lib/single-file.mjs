// dovro.html opened from disk in the browsers the tests use: the file's size, navigation start to
// "Ready" in a fresh page, and Argon2id at the strong and vault costs on the page's thread (as the
// window's Argon2id table times the app), each key checked against native libsodium's.
import { statSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { startBrowser } from '../../tests/single/harness.mjs';
import { COSTS, DERIVE } from './page-argon2.mjs';
import { median, min } from './stats.mjs';
import { formatTable, ms, ratio } from './table.mjs';

export const SINGLE_FILE_BROWSERS = ['chromium', 'firefox'];
const TIMED_COSTS = COSTS.filter((cost) => cost.name === 'strong' || cost.name === 'vault');

async function derive(page, cost) {
  const { ms: took, key } = await page.evaluate(
    `(function () { ${DERIVE} })(${cost.opslimit}, ${cost.memlimitMiB * 1024 * 1024}, 1)`,
  );
  if (key !== cost.key) throw new Error(`dovro.html derived a different ${cost.name} key`);
  return took;
}

/** Figures for each browser: { size, [browser]: { ready: [ms], strong: [ms], vault: [ms] } }. */
export async function singleFileFigures(file, { runs, log }) {
  const url = pathToFileURL(file).href;
  const figures = { size: statSync(file).size };
  for (const kind of SINGLE_FILE_BROWSERS) {
    const browser = await startBrowser(kind, url);
    try {
      const mine = (figures[kind] = { ready: [] });
      for (let i = 0; i < runs; i++) {
        log(`dovro.html in ${kind}: open to Ready ${i + 1}/${runs}`);
        const page = await browser.open();
        mine.ready.push(await page.evaluate(() => performance.getEntriesByName('ready')[0].startTime));
        await page.close();
      }
      const page = await browser.open();
      for (const cost of TIMED_COSTS) {
        log(`dovro.html in ${kind}: Argon2id ${cost.name} x${runs}`);
        mine[cost.name] = [];
        for (let i = 0; i < runs; i++) mine[cost.name].push(await derive(page, cost));
      }
      await page.close();
    } finally {
      await browser.close();
    }
  }
  return figures;
}

/** `app`: the app's own medians, { ready, strong, vault }, for the rows beside the browsers'. */
export function singleFileTable(figures, app) {
  const row = (name, list, appValue, note) => [
    name,
    ms(median(list)),
    ms(min(list)),
    ms(appValue),
    ratio(median(list) / appValue),
    note,
  ];
  const rows = [];
  for (const kind of SINGLE_FILE_BROWSERS) {
    const mine = figures[kind];
    if (!mine) continue;
    rows.push(row(`${kind}: open to Ready`, mine.ready, app.ready, 'app: process start to Ready on screen'));
    for (const cost of TIMED_COSTS) {
      rows.push(
        row(`${kind}: Argon2id ${cost.name}`, mine[cost.name], app[cost.name], 'app: the window page'),
      );
    }
  }
  return formatTable(
    `dovro.html from disk (${(figures.size / 1024).toFixed(0)} KiB, ${figures.size} bytes): ` +
      'navigation start to Ready in a fresh page, and Argon2id on the page thread, beside the app',
    ['figure', 'browser', '(min)', 'app', 'browser/app', 'note'],
    rows,
  );
}
