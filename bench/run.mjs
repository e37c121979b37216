// The benchmark command's driver (run it through scripts/bench.sh, which builds what it needs).
// Measures in one run, on this machine: Argon2id in the real window beside native libsodium, a
// full seal and open through the window's controls, start-up of the shipped app beside the floor
// program and its phases, serving of the embedded page files, and memory of the app and the floor.
// With --argon2-simd, also the Argon2id SIMD experiment. Prints tables; never fails on a missed
// target.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { setTimeout as sleep } from 'node:timers/promises';
import { startDriver, startXvfb, stopAll } from '../tests/window/webdriver.mjs';
import { cliTimes } from './lib/cli-times.mjs';
import { runNative } from './lib/native.mjs';
import { COSTS, pageDerivations, selfTestEquivalent, simdDerivations } from './lib/page-argon2.mjs';
import { alive, commandName, cpuMs, sampleTreePeak, treeMemory, treeOf } from './lib/proc.mjs';
import { PHASES, sealAndOpen } from './lib/seal-open.mjs';
import { singleFileFigures, singleFileTable } from './lib/single-file.mjs';
import {
  BADGE_PROBE,
  BADGE_RESTORE,
  BADGE_STARTING,
  FLOOR_AREA,
  START_TEXTS,
  launchOnce,
  watchArea,
} from './lib/startup.mjs';
import { median, min } from './lib/stats.mjs';
import { formatTable, mib, ms, ratio, verdict } from './lib/table.mjs';
import { WindowSession } from './lib/window-session.mjs';
import { workerFigures, workerTables } from './lib/worker-bench.mjs';

const TARGET_READY_MS = 1500;
const TARGET_FIRST_PAINT_OVER_FLOOR = 1.15;
// The window's seal and open against the page's own Argon2id at the same cost: all of the crypto
// runs in the page, so the derivation is the floor and the target is what the window adds to it
// (the form, the worker's round trip, the rest of the crypto, the status painted). Native code and
// dovro-cli are shown beside it for information: no page can match native Argon2id, which on a
// processor with wide vector units is 1.7-1.9x faster than any WebAssembly build measured.
const TARGET_WINDOW_OVER_PAGE_ARGON2_MS = 25;
const SEAL_PRESETS = ['quick', 'strong', 'vault'];
const SIMD_KEEP_SPEEDUP = 1.25;

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const build = process.env.DOVRO_BUILD_DIR ?? path.join(root, 'build/release');

const { values: flags } = parseArgs({
  options: {
    'argon2-runs': { type: 'string', default: '7,5,3,3' },
    'seal-runs': { type: 'string', default: '3' },
    launches: { type: 'string', default: '5' },
    'self-test-runs': { type: 'string', default: '5' },
    'trace-launches': { type: 'string', default: '3' },
    'cold-launches': { type: 'string', default: '2' },
    'argon2-simd': { type: 'string' },
    'worker-runs': { type: 'string', default: '3' },
    'single-file-runs': { type: 'string', default: '3' },
    json: { type: 'string' },
    help: { type: 'boolean', default: false },
  },
});
if (flags.help) {
  console.log(`usage: scripts/bench.sh [options]
  --argon2-runs=Q,S,V,H  Argon2id runs at the quick, strong, vault and hostile-maximum costs,
                         in the page and natively (default 7,5,3,3; 0 leaves a cost out)
  --seal-runs=N          seals and opens through the window per preset, each beside a dovro-cli
                         seal and open at the same cost (default 3)
  --launches=N           launches of the shipped app for start-up and idle memory (default 5)
  --self-test-runs=N     runs of the self-test's six quick derivations in the page (default 5)
  --trace-launches=N     instrumented launches for the start-up phases and the cold self-test
                         (default 3)
  --cold-launches=N      launches of the app and the floor each after dropping the page cache
                         (needs root; default 2, 0 leaves them out)
  --argon2-simd=FILE     also time this Argon2id-only wasm module in the page (bench/argon2-simd)
  --worker-runs=N        vault seals watched for frame gaps, and worker Argon2id runs per cost
                         (default 3; 0 leaves the crypto worker's figures out)
  --single-file-runs=N   dovro.html in Chromium and Firefox: opens to Ready and Argon2id runs
                         at the strong and vault costs (default 3; 0 leaves it out)
  --json=FILE            also write every raw figure to FILE`);
  process.exit(0);
}
const argon2Runs = flags['argon2-runs'].split(',').map(Number);
const sealRuns = Number(flags['seal-runs']);
const launches = Number(flags.launches);
const selfTestRuns = Number(flags['self-test-runs']);
const traceLaunches = Math.max(1, Number(flags['trace-launches']));
const coldLaunches = Number(flags['cold-launches']);
const simdWasm = flags['argon2-simd'] ? fs.readFileSync(flags['argon2-simd']).toString('base64') : null;
const workerRuns = Number(flags['worker-runs']);
const singleFileRuns = Number(flags['single-file-runs']);
const singleFile = path.join(process.env.DOVRO_PAGE_DIR ?? path.join(root, 'build/page'), 'dovro.html');

const binaries = {
  app: path.join(build, 'src/dovro'),
  automation: path.join(build, 'src/dovro_automation'),
  native: path.join(build, 'bench/dovro_bench'),
  watcher: path.join(build, 'bench/dovro_bench_ready_watch'),
  floor: path.join(build, 'bench/dovro_bench_floor'),
  cli: path.join(build, 'src/dovro-cli'),
};
for (const [name, file] of Object.entries(binaries)) {
  if (!fs.existsSync(file)) throw new Error(`missing ${name} binary ${file}: run scripts/bench.sh`);
}

const log = (text) => process.stderr.write(`bench: ${text}\n`);
const figures = {
  machine: machineFacts(),
  page: {},
  pageSimd: {},
  pageCpu: {},
  pageSimdCpu: {},
  sealOpen: {},
  sealOpenCli: {},
  startup: {},
  memory: {},
};

function machineFacts() {
  const cpus = os.cpus();
  return { cpu: cpus[0]?.model ?? 'unknown', cores: cpus.length, loadAverage: os.loadavg() };
}

async function inWindow(display) {
  const driver = await startDriver(display);
  log('automation window: waiting for Ready');
  const view = await WindowSession.open(driver, binaries.automation);
  const appPid = view.appPid();
  const probe = await view.execute(BADGE_PROBE, START_TEXTS);
  const area = watchArea(probe, await view.session.get('/window/rect'));
  // The watcher must see this window's dot in each of its start-up looks and once Ready, or the
  // start-up figures would mean nothing (it exits non-zero when it does not).
  const watchFor = (colour) =>
    execFileSync(binaries.watcher, [area.x, area.y, area.width, area.height, colour, 3000].map(String), {
      env: { ...process.env, DISPLAY: display },
      stdio: 'ignore',
    });
  watchFor(area.colour);
  for (const text of START_TEXTS) {
    const shown = await view.execute(BADGE_STARTING, text);
    watchFor(area.firstColour);
    await view.execute(BADGE_RESTORE, shown);
  }
  watchFor(area.colour);
  figures.startup.navigation = await view.execute(`
    const n = performance.getEntriesByType('navigation')[0];
    return { dcl: n.domContentLoadedEventStart, load: n.loadEventEnd };`);
  await sleep(1500);
  figures.memory.automationIdle = treeMemory(appPid);
  if (workerRuns > 0) {
    log(`crypto worker: vault seals, worker Argon2id and a hostile open x${workerRuns}`);
    figures.worker = await workerFigures(view, appPid, { runs: workerRuns });
  }

  // Each window seal and open beside a dovro-cli seal and open at the same cost, so that both
  // see the same machine.
  for (const preset of SEAL_PRESETS) {
    const runs = (figures.sealOpen[preset] = []);
    const cli = (figures.sealOpenCli[preset] = { seal: [], open: [] });
    const cost = COSTS.find((c) => c.name === preset);
    for (let i = 0; i < sealRuns; i++) {
      log(`seal and open through the window and dovro-cli: ${preset} ${i + 1}/${sealRuns}`);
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
      const one = cliTimes(binaries.cli, [cost], [1]);
      cli.seal.push(...one.seal[preset]);
      cli.open.push(...one.open[preset]);
    }
  }
  // An ended worker's memory goes back within a few seconds, not at once.
  await sleep(3000);
  figures.memory.afterSeals = treeMemory(appPid);

  for (const [i, cost] of COSTS.entries()) {
    if (!(argon2Runs[i] > 0)) continue;
    log(`Argon2id in the page: ${cost.name} x${argon2Runs[i]}`);
    if (!simdWasm) {
      figures.page[cost.name] = await pageDerivations(view, cost, argon2Runs[i]);
      continue;
    }
    // Interleaved with the SIMD module, so that both see the same machine; the web process's CPU
    // time beside each, since wall time on a shared machine includes waiting for a core.
    const web = treeOf(appPid).find((p) => commandName(p).startsWith('WebKitWebProces'));
    const timed = async (into, cpuInto, derive) => {
      const before = cpuMs(web);
      into.push(...(await derive()));
      cpuInto.push(cpuMs(web) - before);
    };
    for (const key of ['page', 'pageSimd', 'pageCpu', 'pageSimdCpu']) figures[key][cost.name] = [];
    for (let run = 0; run < argon2Runs[i]; run++) {
      await timed(figures.page[cost.name], figures.pageCpu[cost.name], () => pageDerivations(view, cost, 1));
      await timed(figures.pageSimd[cost.name], figures.pageSimdCpu[cost.name], () =>
        simdDerivations(view, simdWasm, cost, 1),
      );
    }
  }
  log(`self-test equivalent in the page x${selfTestRuns}`);
  figures.startup.selfTest = await selfTestEquivalent(view, selfTestRuns);
  figures.memory.afterAll = treeMemory(appPid);

  await view.end();
  for (let i = 0; i < 100 && alive(appPid); i++) await sleep(100);
  return area;
}

// The app and the floor program in turn, each with the web view's compositing policy set to never
// (the app's default) and with WebKit's own policy, so every kind sees the same machine.
const KINDS = {
  app: { binary: 'app', env: {}, args: [] },
  appAccelerated: { binary: 'app', env: { DOVRO_HARDWARE_ACCELERATION: '1' }, args: [] },
  floor: { binary: 'floor', env: {}, args: [], floor: true },
  floorAccelerated: { binary: 'floor', env: {}, args: ['--hardware-acceleration'], floor: true },
};

function launchKind(kind, display, area, options = {}) {
  const k = KINDS[kind];
  return launchOnce({
    binary: binaries[k.binary],
    args: k.args,
    env: k.env,
    watcher: binaries.watcher,
    area: k.floor ? FLOOR_AREA : area,
    display,
    ...options,
  });
}

async function shippedLaunches(display, area) {
  const launched = (figures.startup.launched = Object.fromEntries(Object.keys(KINDS).map((k) => [k, []])));
  for (let i = 0; i < launches; i++) {
    for (const kind of Object.keys(KINDS)) {
      log(`launch ${i + 1}/${launches}: ${kind}`);
      launched[kind].push(await launchKind(kind, display, area));
    }
  }
  figures.startup.traced = [];
  for (let i = 0; i < traceLaunches; i++) {
    log(`instrumented launch of the shipped app ${i + 1}/${traceLaunches}`);
    figures.startup.traced.push(await launchKind('app', display, area, { trace: true }));
  }
  if (coldLaunches > 0) figures.startup.cold = await coldStarts(display, area);
  for (const kind of ['app', 'floor']) {
    log(`launch with memory sampling: ${kind}`);
    figures.memory[`${kind}StartPeak`] = (await launchKind(kind, display, area, { samplePeak: true })).peak;
  }
}

// The window's seal and open against the page's own derivation at that cost, with the target, and
// dovro-cli's run in turn at the same cost; then where the window's time goes, phase by phase.
function sealOpenTables() {
  const rows = [];
  const phaseRows = [];
  for (const [preset, runs] of Object.entries(figures.sealOpen)) {
    for (const op of ['seal', 'open']) {
      const window = runs.map((r) => r[`${op}Ms`]);
      const page = figures.page[preset] ?? [];
      const cli = figures.sealOpenCli[preset]?.[op] ?? [];
      const meets = (w, p) =>
        Number.isFinite(w - p) ? verdict(w - p <= TARGET_WINDOW_OVER_PAGE_ARGON2_MS) : 'n/a';
      rows.push([
        `${preset} ${op}`,
        runs.length,
        ms(median(window)),
        ms(min(window)),
        ms(median(page)),
        ms(median(window) - median(page)),
        `<= page Argon2id + ${TARGET_WINDOW_OVER_PAGE_ARGON2_MS} ms`,
        meets(median(window), median(page)),
        meets(min(window), min(page)),
        ms(median(cli)),
        ratio(median(page) / median(figures.native.argon2[preset] ?? [])),
      ]);
      const steps = runs.map((r) => r[`${op}Steps`]);
      phaseRows.push([
        `${preset} ${op}`,
        ...PHASES.map(([, phase]) => ms(median(steps.map(phase)))),
        ms(median(steps.map((s) => s['worker-codeWarmed'] ?? s['worker-libraryReady']))),
        ms(median(window)),
        ms(median(figures.native.argon2[preset] ?? [])),
      ]);
    }
  }
  return [
    formatTable(
      "Seal and open: the window (submit to the success status painted, timed in the page) vs the page's own Argon2id at that cost; " +
        'dovro-cli (whole process, run in turn at the same cost) and page/native Argon2id for information. ' +
        'The button is pressed once the page marks its worker ready with the memory the cost needs, as a person still typing the phrase would give it time to',
      [
        'preset',
        'runs',
        'window',
        '(min)',
        'page Argon2id',
        'window-Argon2id',
        'target',
        'median',
        'by (min)',
        'cli',
        'page/native',
      ],
      rows,
    ),
    formatTable(
      "Where the window's seal and open go: medians of each phase in ms (worker ready: when the worker's library was ready and its derivation code warmed, ms from the submit; below 0 it was ready before)",
      ['preset', ...PHASES.map(([name]) => name), 'worker ready', 'total', 'native Argon2id'],
      phaseRows,
    ),
  ].join('\n');
}

// Starts after dropping the page cache: the first start after install, or after a long while.
function coldRows() {
  const cold = figures.startup.cold;
  if (!cold) return [];
  if (cold.refused) return [['cold start (page cache dropped)', 'n/a', cold.refused]];
  const of = (list, key) => median(list.map((l) => l[key]).filter(Number.isFinite));
  const warm = figures.startup.launched;
  const rows = [
    ['cold: app start to first paint', ms(of(cold.app, 'firstPaintMs')), `median of ${cold.app.length}`],
    ['cold: app start to Ready', ms(of(cold.app, 'readyMs')), ''],
    ['cold: floor start to first paint', ms(of(cold.floor, 'readyMs')), `median of ${cold.floor.length}`],
  ];
  const added = of(cold.app, 'firstPaintMs') - of(cold.floor, 'readyMs');
  const addedWarm = of(warm.app, 'firstPaintMs') - of(warm.floor, 'readyMs');
  rows.push([
    'cold: what the app adds to first paint',
    ms(added),
    `over the floor's cold first paint (warm: ${ms(addedWarm)})`,
  ]);
  return rows;
}

// Drops the page cache (root only, where the kernel allows it) before each launch, app and floor
// in turn. Says why when it cannot.
async function coldStarts(display, area) {
  const drop = () => {
    execFileSync('sync');
    fs.writeFileSync('/proc/sys/vm/drop_caches', '3');
  };
  try {
    drop();
  } catch (failure) {
    return { refused: `page cache not dropped here: ${failure.code ?? failure.message}` };
  }
  const cold = { app: [], floor: [] };
  for (let i = 0; i < coldLaunches; i++) {
    for (const kind of ['app', 'floor']) {
      log(`cold launch ${i + 1}/${coldLaunches}: ${kind}`);
      drop();
      cold[kind].push(await launchKind(kind, display, area));
    }
  }
  return cold;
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
      'Argon2id, 32-byte output: page (WebKitGTK window) vs native libsodium, for information (the seal and open target is against the page)',
      ['cost', 'ops', 'MiB', 'runs', 'page', '(min)', 'native', '(min)', 'page/native'],
      COSTS.map((cost) => {
        const page = figures.page[cost.name] ?? [];
        const native = figures.native.argon2[cost.name] ?? [];
        const r = median(page) / median(native);
        return [
          cost.name,
          cost.opslimit,
          cost.memlimitMiB,
          `${page.length}/${native.length}`,
          ms(median(page)),
          ms(min(page)),
          ms(median(native)),
          ms(min(native)),
          ratio(r),
        ];
      }),
    ),
  );

  out.push(
    formatTable(
      'dovro-cli open (whole process, on a vault it sealed at that cost) vs native Argon2id alone',
      ['cost', 'ops', 'MiB', 'runs', 'cli open', '(min)', 'native', '(min)', 'cli/native'],
      COSTS.filter((cost) => figures.cli[cost.name]).map((cost) => {
        const cli = figures.cli[cost.name];
        const native = figures.native.argon2[cost.name] ?? [];
        return [
          cost.name,
          cost.opslimit,
          cost.memlimitMiB,
          cli.length,
          ms(median(cli)),
          ms(min(cli)),
          ms(median(native)),
          ms(min(native)),
          ratio(median(cli) / median(native)),
        ];
      }),
    ),
  );

  if (simdWasm) {
    out.push(
      formatTable(
        "Argon2id experiment: SIMD module (bench/argon2-simd) vs the page's libsodium, same window, interleaved",
        [
          'cost',
          'runs',
          'libsodium',
          '(min)',
          'CPU',
          'SIMD module',
          '(min)',
          'CPU',
          'speed-up',
          'by CPU',
          'SIMD/native',
          `keep if >=${SIMD_KEEP_SPEEDUP}x`,
        ],
        COSTS.filter((cost) => figures.pageSimd[cost.name]).map((cost) => {
          const page = figures.page[cost.name];
          const simd = figures.pageSimd[cost.name];
          const pageCpu = median(figures.pageCpu[cost.name]);
          const simdCpu = median(figures.pageSimdCpu[cost.name]);
          const speedUp = median(page) / median(simd);
          return [
            cost.name,
            simd.length,
            ms(median(page)),
            ms(min(page)),
            ms(pageCpu),
            ms(median(simd)),
            ms(min(simd)),
            ms(simdCpu),
            ratio(speedUp),
            ratio(pageCpu / simdCpu),
            ratio(median(simd) / median(figures.native.argon2[cost.name] ?? [])),
            verdict(speedUp >= SIMD_KEEP_SPEEDUP),
          ];
        }),
      ),
    );
  }

  out.push(sealOpenTables());

  if (figures.worker) out.push(workerTables(figures.worker, figures.page));

  const launched = figures.startup.launched;
  const seen = (kind) => launched[kind].map((l) => l.readyMs);
  const spread = (list) => `median of ${list.length}; min ${ms(min(list))}, max ${ms(Math.max(...list))}`;
  const ready = seen('app');
  const floor = seen('floor');
  const firstPaint = launched.app.map((l) => l.firstPaintMs).filter(Number.isFinite);
  const paintToReady = launched.app.map((l) => l.readyMs - l.firstPaintMs).filter(Number.isFinite);
  const paintOverFloor = median(firstPaint) / median(floor);
  const traced = figures.startup.traced;
  // The self-test's own time: from its start (once the library is ready) to its end.
  const coldSelfTest = traced.map(
    (t) => t.phases['self-test-done'] - (t.phases['self-test-start'] ?? t.phases['wasm-ready']),
  );
  const selfTest = median(figures.startup.selfTest);
  out.push(
    formatTable(
      'Start-up of the shipped app (process start to the load badge showing Ready on screen) and of the floor program (process start to its first paint on screen)',
      ['figure', 'value', 'note'],
      [
        ['app: start to Ready', ms(median(ready)), `compositing never (default); ${spread(ready)}`],
        [
          'app: start to Ready, DOVRO_HARDWARE_ACCELERATION=1',
          ms(median(seen('appAccelerated'))),
          spread(seen('appAccelerated')),
        ],
        ['floor: start to first paint', ms(median(floor)), `compositing never; ${spread(floor)}`],
        [
          'floor: start to first paint, accelerated',
          ms(median(seen('floorAccelerated'))),
          spread(seen('floorAccelerated')),
        ],
        [
          'app: start to first paint',
          ms(median(firstPaint)),
          `the badge's starting dot on screen; ${spread(firstPaint)}`,
        ],
        ['app first paint / floor first paint', ratio(paintOverFloor), 'both with compositing never'],
        [
          `  target <= ${TARGET_FIRST_PAINT_OVER_FLOOR}x the floor`,
          verdict(paintOverFloor <= TARGET_FIRST_PAINT_OVER_FLOOR),
          '',
        ],
        ['app: first paint to Ready', ms(median(paintToReady)), `the same launches; ${spread(paintToReady)}`],
        [
          '  target <= the cold self-test',
          verdict(median(paintToReady) <= median(coldSelfTest)),
          `${ms(median(paintToReady) - median(coldSelfTest))} ms beside the self-test's own time (below)`,
        ],
        [`target Ready <= ${TARGET_READY_MS} ms`, verdict(median(ready) <= TARGET_READY_MS), ''],
        ...coldRows(),
        [
          'page: navigation to DOMContentLoaded',
          ms(figures.startup.navigation.dcl),
          'one load in the automation window',
        ],
        [
          'page: navigation to load event',
          ms(figures.startup.navigation.load),
          'one load in the automation window',
        ],
        [
          'self-test, cold start',
          ms(median(coldSelfTest)),
          `its start to its end in a fresh app, median of ${coldSelfTest.length}; ` +
            `${((100 * median(coldSelfTest)) / median(ready)).toFixed(0)}% of start to Ready`,
        ],
        [
          'self-test Argon2id (6 x quick), warm',
          ms(selfTest),
          `a page that already ran them, median of ${figures.startup.selfTest.length}`,
        ],
      ],
    ),
  );

  // The instrumented launch whose Ready came in the middle of them.
  const one = [...traced].sort((a, b) => a.readyMs - b.readyMs)[(traced.length - 1) >> 1];
  const PHASES = [
    ['process start', 0],
    ['main() entered', one.phases.main],
    ['toolkit ready (display open)', one.phases['gtk-ready']],
    ['window icons set', one.phases['icons-ready']],
    ['page load requested', one.phases['load-requested']],
    ['window shown (mapped)', one.phases['window-shown']],
    ['web process ready (navigation began)', one.phases['web-process-ready']],
    ['document received', one.phases['document-received']],
    ['first paint (first contentful)', one.phases['first-paint']],
    ['scripts start (first script)', one.phases['scripts-start']],
    ['scripts run (last script)', one.phases['scripts-run']],
    ['DOMContentLoaded', one.phases['dom-content-loaded']],
    ['crypto library asked for (Loading drawn)', one.phases['library-requested']],
    ['wasm ready', one.phases['wasm-ready']],
    ['self-test start', one.phases['self-test-start']],
    ['self-test done', one.phases['self-test-done']],
    ['Ready set in the page', one.phases.ready],
    ['Ready frame (two frames later)', one.phases['ready-frame']],
    ['Ready on screen', one.readyMs],
  ];
  let previous = 0;
  out.push(
    formatTable(
      `Start-up phases of one instrumented launch (DOVRO_STARTUP_TRACE=1; the median of ${traced.length}), ms since process start`,
      ['phase', 'at', 'since previous'],
      // In the order they happened on this launch (first paint may come before or after the
      // scripts start, depending on when the parser yields).
      [...PHASES]
        .sort((a, b) => (a[1] ?? Infinity) - (b[1] ?? Infinity))
        .map(([name, at]) => {
          const since = Number.isFinite(at) ? at - previous : NaN;
          if (Number.isFinite(at)) previous = at;
          return [name, ms(at), ms(since)];
        }),
    ),
  );

  const serving = figures.native.serving;
  const total = serving.reduce(
    (t, s) => ({
      compressed: t.compressed + s.compressed,
      raw: t.raw + s.raw,
      microseconds: t.microseconds + s.microseconds,
    }),
    { compressed: 0, raw: 0, microseconds: 0 },
  );
  out.push(
    formatTable(
      'Serving the embedded page (asset server in process: resolve, decompress, answer)',
      ['asset', 'compressed B', 'raw B', 'raw/compressed', 'us per request'],
      [...serving, { path: 'all files', ...total }].map((s) => [
        s.path,
        s.compressed,
        s.raw,
        ratio(s.raw / s.compressed),
        s.microseconds.toFixed(1),
      ]),
    ),
  );

  const row = (state, m, note) => [state, mib(m.rss), mib(m.pss), mib(m.webRss), mib(m.hwm), note];
  const medianOf = (list, key) => median(list.map((i) => i[key]));
  const idleOf = (kind) => {
    const idle = launched[kind].map((l) => l.idle);
    return Object.fromEntries(['rss', 'pss', 'webRss', 'hwm'].map((k) => [k, medianOf(idle, k)]));
  };
  const mem = figures.memory;
  const peakRow = (state, peak, note) => [state, mib(peak?.rss), mib(peak?.pss), '', '', note];
  out.push(
    formatTable(
      'Memory: MiB summed over the app, its web process and its network process',
      ['state', 'tree RSS', 'tree PSS', 'web proc RSS', 'sum VmHWM', 'note'],
      [
        row('idle after Ready (shipped)', idleOf('app'), `median of ${launches} launches`),
        row(
          '  with DOVRO_HARDWARE_ACCELERATION=1',
          idleOf('appAccelerated'),
          `median of ${launches} launches`,
        ),
        row('floor program idle after first paint', idleOf('floor'), 'compositing never'),
        row('  floor, accelerated', idleOf('floorAccelerated'), ''),
        peakRow(
          'peak during start-up (shipped)',
          mem.appStartPeak,
          'start to 1.5 s after Ready, sampled every 20 ms',
        ),
        peakRow('floor peak during start-up', mem.floorStartPeak, 'start to 1.5 s after first paint'),
        row('idle after Ready (automation)', mem.automationIdle, 'driven window, before any seal'),
        peakRow('peak during a strong seal', mem.strongSealPeak, 'highest tree totals sampled every 20 ms'),
        row('after the seals and opens', mem.afterSeals, 'their crypto workers ended'),
        row('after the hostile maximum', mem.afterAll, 'after the page Argon2id runs'),
      ],
    ),
  );
  if (figures.singleFile) {
    const app = {
      ready: median(ready),
      strong: median(figures.page.strong ?? []),
      vault: median(figures.page.vault ?? []),
    };
    out.push(singleFileTable(figures.singleFile, app));
  }
  return out.join('\n');
}

let display;
try {
  display = await startXvfb();
  const area = await inWindow(display);
  await shippedLaunches(display, area);
  log(`native libsodium and the asset server (runs ${argon2Runs.join(',')})`);
  figures.native = runNative(binaries.native, argon2Runs);
  log(`dovro-cli seal and open (runs ${argon2Runs.join(',')})`);
  figures.cli = cliTimes(binaries.cli, COSTS, argon2Runs).open;
  if (singleFileRuns > 0) {
    figures.singleFile = await singleFileFigures(singleFile, { runs: singleFileRuns, log });
  }
} finally {
  await stopAll();
}
if (flags.json) fs.writeFileSync(flags.json, JSON.stringify(figures, null, 2));
console.log(report());
