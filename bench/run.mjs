// The benchmark command's driver (run it through scripts/bench.sh, which builds what it needs).
// Measures in one run, on this machine: Argon2id in the real window beside native libsodium, a
// full seal and open through the window's controls, start-up of the shipped app, serving of the
// embedded page files, and the app's memory. Prints tables; never fails on a missed target.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { setTimeout as sleep } from 'node:timers/promises';
import { startDriver, startXvfb, stopAll } from '../tests/window/webdriver.mjs';
import { runNative } from './lib/native.mjs';
import { COSTS, pageDerivations, selfTestEquivalent } from './lib/page-argon2.mjs';
import { alive, sampleTreePeak, treeMemory } from './lib/proc.mjs';
import { sealAndOpen } from './lib/seal-open.mjs';
import { BADGE_PROBE, launchOnce, watchArea } from './lib/startup.mjs';
import { median, min } from './lib/stats.mjs';
import { formatTable, mib, ms, ratio, verdict } from './lib/table.mjs';
import { WindowSession } from './lib/window-session.mjs';
import { workerFigures, workerTables } from './lib/worker-bench.mjs';

const TARGET_ARGON2_RATIO = 1.3;
const TARGET_READY_MS = 1500;

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const build = process.env.DOVRO_BUILD_DIR ?? path.join(root, 'build/release');

const { values: flags } = parseArgs({
  options: {
    'argon2-runs': { type: 'string', default: '7,5,3,3' },
    'seal-runs': { type: 'string', default: '3' },
    launches: { type: 'string', default: '5' },
    'self-test-runs': { type: 'string', default: '5' },
    'worker-runs': { type: 'string', default: '3' },
    json: { type: 'string' },
    help: { type: 'boolean', default: false },
  },
});
if (flags.help) {
  console.log(`usage: scripts/bench.sh [options]
  --argon2-runs=Q,S,V,H  Argon2id runs at the quick, strong, vault and hostile-maximum costs,
                         in the page and natively (default 7,5,3,3; 0 leaves a cost out)
  --seal-runs=N          seals and opens through the window per preset (default 3)
  --launches=N           launches of the shipped app for start-up and idle memory (default 5)
  --self-test-runs=N     runs of the self-test's six quick derivations in the page (default 5)
  --worker-runs=N        vault seals watched for frame gaps, and worker Argon2id runs per cost
                         (default 3; 0 leaves the crypto worker's figures out)
  --json=FILE            also write every raw figure to FILE`);
  process.exit(0);
}
const argon2Runs = flags['argon2-runs'].split(',').map(Number);
const sealRuns = Number(flags['seal-runs']);
const launches = Number(flags.launches);
const selfTestRuns = Number(flags['self-test-runs']);
const workerRuns = Number(flags['worker-runs']);

const binaries = {
  app: path.join(build, 'src/dovro'),
  automation: path.join(build, 'src/dovro_automation'),
  native: path.join(build, 'bench/dovro_bench'),
  watcher: path.join(build, 'bench/dovro_bench_ready_watch'),
};
for (const [name, file] of Object.entries(binaries)) {
  if (!fs.existsSync(file)) throw new Error(`missing ${name} binary ${file}: run scripts/bench.sh`);
}

const log = (text) => process.stderr.write(`bench: ${text}\n`);
const figures = { machine: machineFacts(), page: {}, sealOpen: {}, startup: {}, memory: {} };

function machineFacts() {
  const cpus = os.cpus();
  return { cpu: cpus[0]?.model ?? 'unknown', cores: cpus.length, loadAverage: os.loadavg() };
}

async function inWindow(display) {
  const driver = await startDriver(display);
  log('automation window: waiting for Ready');
  const view = await WindowSession.open(driver, binaries.automation);
  const appPid = view.appPid();
  const probe = await view.execute(BADGE_PROBE);
  const area = watchArea(probe, await view.session.get('/window/rect'));
  // The watcher must see this Ready window's dot, or the start-up figures would mean nothing.
  execFileSync(binaries.watcher, [area.x, area.y, area.width, area.height, area.colour, 3000].map(String), {
    env: { ...process.env, DISPLAY: display },
    stdio: 'ignore',
  });
  figures.startup.navigation = await view.execute(`
    const n = performance.getEntriesByType('navigation')[0];
    return { dcl: n.domContentLoadedEventStart, load: n.loadEventEnd };`);
  await sleep(1500);
  figures.memory.automationIdle = treeMemory(appPid);
  if (workerRuns > 0) {
    log(`crypto worker: vault seals, worker Argon2id and a hostile open x${workerRuns}`);
    figures.worker = await workerFigures(view, appPid, { runs: workerRuns });
  }

  for (const preset of ['quick', 'strong']) {
    const runs = (figures.sealOpen[preset] = []);
    for (let i = 0; i < sealRuns; i++) {
      log(`seal and open through the window: ${preset} ${i + 1}/${sealRuns}`);
      // The first strong seal is where the page's memory grows to the preset's size.
      let stopSampling = null;
      const sample = preset === 'strong' && i === 0;
      runs.push(
        await sealAndOpen(view, preset, {
          onSealStart: () => {
            if (sample) stopSampling = sampleTreePeak(appPid);
          },
          onSealEnd: () => {
            if (stopSampling) figures.memory.strongSealPeak = stopSampling();
          },
        }),
      );
    }
  }
  // An ended worker's memory goes back within a few seconds, not at once.
  await sleep(3000);
  figures.memory.afterSeals = treeMemory(appPid);

  for (const [i, cost] of COSTS.entries()) {
    if (!(argon2Runs[i] > 0)) continue;
    log(`Argon2id in the page: ${cost.name} x${argon2Runs[i]}`);
    figures.page[cost.name] = await pageDerivations(view, cost, argon2Runs[i]);
  }
  log(`self-test equivalent in the page x${selfTestRuns}`);
  figures.startup.selfTest = await selfTestEquivalent(view, selfTestRuns);
  figures.memory.afterAll = treeMemory(appPid);

  await view.end();
  for (let i = 0; i < 100 && alive(appPid); i++) await sleep(100);
  return area;
}

async function shippedLaunches(display, area) {
  figures.startup.launches = [];
  for (let i = 0; i < launches; i++) {
    log(`launch of the shipped app ${i + 1}/${launches}`);
    figures.startup.launches.push(
      await launchOnce({ binary: binaries.app, watcher: binaries.watcher, area, display }),
    );
  }
}

function report() {
  const out = [];
  const m = figures.machine;
  out.push(
    `DOVRO benchmark — ${new Date().toISOString()} — ${m.cpu}, ${m.cores} cores, ` +
      `load average at start ${m.loadAverage.map((l) => l.toFixed(2)).join(' ')}`,
  );
  out.push('Times are medians in ms unless said otherwise; (min) is the fastest run.\n');

  out.push(
    formatTable(
      'Argon2id, 32-byte output: page (WebKitGTK window) vs native libsodium',
      ['cost', 'ops', 'MiB', 'runs', 'page', '(min)', 'native', '(min)', 'page/native', `target <=${TARGET_ARGON2_RATIO}x`],
      COSTS.map((cost) => {
        const page = figures.page[cost.name] ?? [];
        const native = figures.native.argon2[cost.name] ?? [];
        const r = median(page) / median(native);
        return [cost.name, cost.opslimit, cost.memlimitMiB, `${page.length}/${native.length}`,
          ms(median(page)), ms(min(page)), ms(median(native)), ms(min(native)), ratio(r),
          Number.isFinite(r) ? verdict(r <= TARGET_ARGON2_RATIO) : 'n/a'];
      }),
    ),
  );

  out.push(
    formatTable(
      'Seal and open through the window (submit to success status, timed in the page)',
      ['preset', 'runs', 'seal', '(min)', 'open', '(min)', 'page Argon2id at this cost'],
      Object.entries(figures.sealOpen).map(([preset, runs]) => {
        const seal = runs.map((r) => r.sealMs);
        const open = runs.map((r) => r.openMs);
        return [preset, runs.length, ms(median(seal)), ms(min(seal)), ms(median(open)),
          ms(min(open)), ms(median(figures.page[preset] ?? []))];
      }),
    ),
  );

  if (figures.worker) out.push(workerTables(figures.worker, figures.page));

  const ready = figures.startup.launches.map((l) => l.readyMs);
  const selfTest = median(figures.startup.selfTest);
  out.push(
    formatTable(
      'Start-up of the shipped app: process start to the load badge showing Ready',
      ['figure', 'value', 'note'],
      [
        ['start to Ready', ms(median(ready)),
          `median of ${ready.length}; min ${ms(min(ready))}, max ${ms(Math.max(...ready))}`],
        [`target <= ${TARGET_READY_MS} ms`, verdict(median(ready) <= TARGET_READY_MS), ''],
        ['page: navigation to DOMContentLoaded', ms(figures.startup.navigation.dcl),
          'one load in the automation window'],
        ['page: navigation to load event', ms(figures.startup.navigation.load),
          'one load in the automation window'],
        ['self-test Argon2id (6 x quick)', ms(selfTest),
          `warm page, median of ${figures.startup.selfTest.length}; ` +
            `${((100 * selfTest) / median(ready)).toFixed(0)}% of start to Ready`],
      ],
    ),
  );

  const serving = figures.native.serving;
  const total = serving.reduce((t, s) => ({ compressed: t.compressed + s.compressed,
    raw: t.raw + s.raw, microseconds: t.microseconds + s.microseconds }),
  { compressed: 0, raw: 0, microseconds: 0 });
  out.push(
    formatTable(
      'Serving the embedded page (asset server in process: resolve, decompress, answer)',
      ['asset', 'compressed B', 'raw B', 'raw/compressed', 'us per request'],
      [...serving, { path: 'all files', ...total }].map((s) => [s.path, s.compressed, s.raw,
        ratio(s.raw / s.compressed), s.microseconds.toFixed(1)]),
    ),
  );

  const row = (state, m, note) =>
    [state, mib(m.rss), mib(m.pss), mib(m.webRss), mib(m.hwm), note];
  const medianOf = (list, key) => median(list.map((i) => i[key]));
  const idle = figures.startup.launches.map((l) => l.idle);
  const idleMedian = Object.fromEntries(['rss', 'pss', 'webRss', 'hwm'].map((k) => [k, medianOf(idle, k)]));
  const mem = figures.memory;
  out.push(
    formatTable(
      'Memory: MiB summed over the app, its web process and its network process',
      ['state', 'tree RSS', 'tree PSS', 'web proc RSS', 'sum VmHWM', 'note'],
      [
        row('idle after Ready (shipped)', idleMedian, `median of ${idle.length} launches`),
        row('idle after Ready (automation)', mem.automationIdle, 'driven window, before any seal'),
        [
          'peak during a strong seal', mib(mem.strongSealPeak?.rss), mib(mem.strongSealPeak?.pss),
          '', '', 'highest tree totals sampled every 20 ms',
        ],
        row('after the seals and opens', mem.afterSeals, 'their crypto workers ended'),
        row('after the hostile maximum', mem.afterAll, 'after the page Argon2id runs'),
      ],
    ),
  );
  return out.join('\n');
}

let display;
try {
  display = await startXvfb();
  const area = await inWindow(display);
  await shippedLaunches(display, area);
  log(`native libsodium and the asset server (runs ${argon2Runs.join(',')})`);
  figures.native = runNative(binaries.native, argon2Runs);
} finally {
  await stopAll();
}
if (flags.json) fs.writeFileSync(flags.json, JSON.stringify(figures, null, 2));
console.log(report());
