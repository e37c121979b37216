// Start-up of the shipped app and of the floor program, seen from outside: the process is started
// here and an X watcher reports when the app's load badge dot turns green (or the floor page's
// colour appears) on screen. The app's own start-up trace adds the phases in between. The
// automation build is no use for this: its driver handshake comes before the first page load.
import { spawn } from 'node:child_process';
import readline from 'node:readline';
import { setTimeout as sleep } from 'node:timers/promises';
import { quietEnv } from '../../tests/window/webdriver.mjs';
import { alive, sampleTreePeak, treeMemory, treeOf } from './proc.mjs';
import { nowEpochMs } from './stats.mjs';
import { PAGE } from '../../tests/support/page.mjs';

// Where to watch and for which colours, read from a Ready page in the automation build (same
// window geometry and style). The badge sits at the right of the header and fits its text, so its
// dot moves with the text: the band spans the badge under each start-up text as well as under
// "Ready", and reaches below it by the height of the menu bar, whose exact size the page cannot see.
export const START_TEXTS = ['Starting up...', 'Loading crypto module...'];
export const BADGE_PROBE = `
  const [texts] = arguments;
  const badge = document.getElementById('${PAGE.loadStatus}');
  const colour = (element) =>
    getComputedStyle(element, '::before').backgroundColor.match(/\\d+/g).map(Number);
  const shown = { text: badge.textContent, className: badge.className };
  const dot = colour(badge);
  const rects = [badge.getBoundingClientRect()];
  // The badge as the first paint shows it (no state of its own), measured under each text and put
  // back before anything can be painted.
  badge.className = 'app-load-badge';
  const firstDot = colour(badge);
  for (const text of texts) {
    badge.textContent = text;
    rects.push(badge.getBoundingClientRect());
  }
  badge.textContent = shown.text;
  badge.className = shown.className;
  const left = Math.min(...rects.map((r) => r.left));
  const top = Math.min(...rects.map((r) => r.top));
  const right = Math.max(...rects.map((r) => r.right));
  const bottom = Math.max(...rects.map((r) => r.bottom));
  return { left, top, width: right - left, height: bottom - top, dot, firstDot };`;

// Puts the badge in the automation window into its starting look (or back), so the benchmark can
// check that the watcher sees that dot where it looks.
export const BADGE_STARTING = `
  const [text] = arguments;
  const badge = document.getElementById('${PAGE.loadStatus}');
  const shown = { text: badge.textContent, className: badge.className };
  badge.textContent = text;
  badge.className = 'app-load-badge';
  return shown;`;

export const BADGE_RESTORE = `
  const [shown] = arguments;
  const badge = document.getElementById('${PAGE.loadStatus}');
  badge.textContent = shown.text;
  badge.className = shown.className;`;

const hex = (rgb) =>
  rgb
    .slice(0, 3)
    .map((c) => c.toString(16).padStart(2, '0'))
    .join('');

export function watchArea(probe, windowRect) {
  return {
    x: Math.max(0, Math.floor(windowRect.x + probe.left - 10)),
    y: Math.max(0, Math.floor(windowRect.y + probe.top - 10)),
    width: Math.ceil(probe.width + 20),
    height: Math.ceil(probe.height + 120),
    colour: hex(probe.dot),
    firstColour: hex(probe.firstDot),
  };
}

// Starts the watcher and resolves once it is looking, with a promise of the epoch ms at which it
// saw each colour (by colour; the last colour's absence means a timeout).
async function startWatcher(watcher, area, env, timeoutMs) {
  const colours = [area.firstColour, area.colour].filter(Boolean);
  const child = spawn(
    watcher,
    [area.x, area.y, area.width, area.height, colours.join(','), timeoutMs].map(String),
    { env, stdio: ['ignore', 'pipe', 'inherit'] },
  );
  const lines = readline.createInterface({ input: child.stdout });
  const iterator = lines[Symbol.asyncIterator]();
  const first = await iterator.next();
  if (first.done || first.value !== 'watching') throw new Error('the badge watcher did not start');
  const seen = (async () => {
    const at = {};
    for (let line = await iterator.next(); !line.done; line = await iterator.next()) {
      const [colour, time] = line.value.split(' ');
      at[colour] = Number(time);
    }
    return at;
  })();
  return { child, seen };
}

async function stopTree(pids) {
  for (const signal of ['SIGTERM', 'SIGKILL']) {
    for (const pid of pids) {
      try {
        if (alive(pid)) process.kill(pid, signal);
      } catch {
        // Already gone.
      }
    }
    for (let i = 0; i < 50 && pids.some(alive); i++) await sleep(100);
    if (!pids.some(alive)) return;
  }
}

// Where the floor program's page colour shows: the middle of its window, which the toolkit
// centres on the 1280x900 screen like the app's.
export const FLOOR_AREA = { x: 540, y: 400, width: 200, height: 100, colour: '1f8a5b' };

// The app's start-up trace on stderr: "dovro-startup<TAB>phase<TAB>epoch ms" lines.
function traceCollector(stream) {
  const phases = {};
  if (!stream) return phases;
  readline.createInterface({ input: stream }).on('line', (line) => {
    const [tag, phase, at] = line.split('\t');
    if (tag === 'dovro-startup' && phase && !(phase in phases)) phases[phase] = Number(at);
  });
  return phases;
}

// One launch: process start to the watched colour on screen, and the tree's memory once settled.
// With `trace`, the app's own phase times come back too, in ms since the process was started;
// with `samplePeak`, the tree's highest memory from start to settled (the sampling walks /proc
// every 20 ms, so keep it out of launches that are timed).
export async function launchOnce({
  binary,
  args = [],
  env: extraEnv = {},
  watcher,
  area,
  display,
  trace = false,
  samplePeak = false,
  settleMs = 1500,
}) {
  const env = { ...quietEnv, ...extraEnv, DISPLAY: display };
  if (trace) env.DOVRO_STARTUP_TRACE = '1';
  const watch = await startWatcher(watcher, area, env, 60000);
  const startedAt = nowEpochMs();
  const app = spawn(binary, args, { env, stdio: ['ignore', 'ignore', trace ? 'pipe' : 'ignore'] });
  const phases = traceCollector(app.stderr);
  const stopSampling = samplePeak ? sampleTreePeak(app.pid) : () => undefined;
  try {
    const seenAt = await watch.seen;
    const readyAt = seenAt[area.colour];
    if (readyAt === undefined) throw new Error(`${binary} never showed its colour on screen`);
    await sleep(settleMs);
    const peak = stopSampling();
    const result = { readyMs: readyAt - startedAt, idle: treeMemory(app.pid), peak };
    // The page's first paint on screen: its badge dot amber, or already green if the first frame
    // to reach the screen was the Ready one.
    if (area.firstColour) {
      result.firstPaintMs = Math.min(seenAt[area.firstColour] ?? Infinity, readyAt) - startedAt;
    }
    if (trace) {
      result.phases = Object.fromEntries(
        Object.entries(phases).map(([phase, at]) => [phase, at - startedAt]),
      );
    }
    return result;
  } finally {
    stopSampling();
    watch.child.kill();
    await stopTree(treeOf(app.pid));
  }
}
