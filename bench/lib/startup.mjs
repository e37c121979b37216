// Start-up of the shipped app, seen only from outside: the process is started here and an X
// watcher reports when the load badge's dot turns green on screen. The automation build is no
// use for this: its driver handshake comes before the first page load.
import { spawn } from 'node:child_process';
import readline from 'node:readline';
import { setTimeout as sleep } from 'node:timers/promises';
import { quietEnv } from '../../tests/window/webdriver.mjs';
import { alive, treeMemory, treeOf } from './proc.mjs';
import { nowEpochMs } from './stats.mjs';

// Where to watch and for which colour, read from a Ready page in the automation build (same
// window geometry and style). The band reaches below the badge by the height of the menu bar,
// whose exact size the page cannot see.
export const BADGE_PROBE = `
  const badge = document.getElementById('vault-load-status');
  const rect = badge.getBoundingClientRect();
  const dot = getComputedStyle(badge, '::before').backgroundColor.match(/\\d+/g).map(Number);
  return { left: rect.left, top: rect.top, width: rect.width, height: rect.height, dot };`;

export function watchArea(probe, windowRect) {
  const hex = probe.dot
    .slice(0, 3)
    .map((c) => c.toString(16).padStart(2, '0'))
    .join('');
  return {
    x: Math.max(0, Math.floor(windowRect.x + probe.left - 10)),
    y: Math.max(0, Math.floor(windowRect.y + probe.top - 10)),
    width: Math.ceil(probe.width + 20),
    height: Math.ceil(probe.height + 120),
    colour: hex,
  };
}

// Starts the watcher and resolves once it is looking, with a promise of the epoch ms it saw the
// colour at (or null on timeout).
async function startWatcher(watcher, area, env, timeoutMs) {
  const child = spawn(
    watcher,
    [area.x, area.y, area.width, area.height, area.colour, timeoutMs].map(String),
    { env, stdio: ['ignore', 'pipe', 'inherit'] },
  );
  const lines = readline.createInterface({ input: child.stdout });
  const iterator = lines[Symbol.asyncIterator]();
  const first = await iterator.next();
  if (first.done || first.value !== 'watching') throw new Error('the badge watcher did not start');
  const seen = iterator.next().then((line) => (line.done ? null : Number(line.value)));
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

// One launch: start to the green dot, then the tree's resident memory once the app has settled.
export async function launchOnce({ binary, watcher, area, display, settleMs = 1500 }) {
  const env = { ...quietEnv, DISPLAY: display };
  const watch = await startWatcher(watcher, area, env, 60000);
  const startedAt = nowEpochMs();
  const app = spawn(binary, [], { env, stdio: 'ignore' });
  try {
    const readyAt = await watch.seen;
    if (readyAt === null) throw new Error('the load badge never turned ready');
    await sleep(settleMs);
    return { readyMs: readyAt - startedAt, idle: treeMemory(app.pid) };
  } finally {
    watch.child.kill();
    await stopTree(treeOf(app.pid));
  }
}
