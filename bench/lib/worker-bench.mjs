// Figures of the crypto worker in the real window: how smooth the page stays during a "Vault"
// seal (longest gap between animation frames and between timer ticks), Argon2id in the worker
// beside the main thread's, and the memory a hostile-maximum open leaves behind once its worker
// has ended.
import { setTimeout as sleep } from 'node:timers/promises';
import { waitFor } from '../../tests/window/webdriver.mjs';
import { COSTS } from './page-argon2.mjs';
import { sampleTreePeak, treeMemory } from './proc.mjs';
import { median, min } from './stats.mjs';
import { formatTable, mib, ms, ratio, verdict } from './table.mjs';
import { PAGE } from '../../tests/support/page.mjs';

export const TARGET_FRAME_GAP_MS = 100;
// Idle memory after a hostile open, against idle after Ready.
export const TARGET_IDLE_GROWTH = 0.1;
const PHRASE = 'copper lantern drifts north quietly';
const OPENED = 'Decrypted successfully';

// Records animation frames and 10 ms timer ticks from the Lock form's submit until its status
// leaves "Encrypting...", then answers the longest gaps inside that span.
const WATCH_SEAL = `
  const status = document.getElementById('${PAGE.encryptStatus}');
  const rec = (window.__dovroGaps = { frames: [], ticks: [], start: null, end: null, failure: null });
  document.addEventListener('submit', () => { if (rec.start === null) rec.start = performance.now(); },
                            { capture: true, once: true });
  const frame = (t) => { rec.frames.push(t); if (rec.end === null) requestAnimationFrame(frame); };
  requestAnimationFrame(frame);
  const tick = setInterval(() => rec.ticks.push(performance.now()), 10);
  const observer = new MutationObserver(() => {
    if (status.textContent === 'Encrypting...') return;
    rec.end = performance.now();
    if (status.className.includes('err')) rec.failure = status.textContent;
    clearInterval(tick);
    observer.disconnect();
  });
  observer.observe(status, { childList: true, characterData: true, subtree: true });`;

// The longest gap inside [start, end], and how far into the span it began.
function longestGap(times, start, end) {
  const inside = [start, ...times.filter((t) => t > start && t < end), end];
  let gap = 0;
  let at = 0;
  for (let i = 1; i < inside.length; i++) {
    if (inside[i] - inside[i - 1] > gap) [gap, at] = [inside[i] - inside[i - 1], inside[i - 1] - start];
  }
  return { gap, at };
}

// The same two gaps over a stretch of doing nothing: what the machine's load alone costs.
const WATCH_IDLE = `
  const [spanMs] = arguments;
  return new Promise((resolve) => {
    const rec = { frames: [], ticks: [], start: performance.now() };
    const frame = (t) => { rec.frames.push(t); requestAnimationFrame(frame); };
    requestAnimationFrame(frame);
    const tick = setInterval(() => rec.ticks.push(performance.now()), 10);
    setTimeout(() => { clearInterval(tick); rec.end = performance.now(); resolve(rec); }, spanMs);
  });`;

async function idleGaps(view, spanMs) {
  const rec = await view.execute(WATCH_IDLE, spanMs);
  return {
    frameGapMs: longestGap(rec.frames, rec.start, rec.end).gap,
    tickGapMs: longestGap(rec.ticks, rec.start, rec.end).gap,
  };
}

async function vaultSealGaps(view) {
  await view.click(`#${PAGE.tabLock}`);
  await view.type(`#${PAGE.encryptMessage}`, 'frame gaps during a vault seal');
  await view.click(`#${PAGE.lockPresetVault}`);
  await view.type(`#${PAGE.encryptPassword}`, PHRASE);
  await view.execute(WATCH_SEAL);
  await view.click(`#${PAGE.encryptSubmit}`);
  const rec = await waitFor(
    async () => {
      const r = await view.execute('return window.__dovroGaps');
      return r.end !== null ? r : null;
    },
    600000,
    'the vault seal',
  );
  if (rec.failure) throw new Error(`vault seal: ${rec.failure}`);
  const frame = longestGap(rec.frames, rec.start, rec.end);
  return {
    sealMs: rec.end - rec.start,
    frameGapMs: frame.gap,
    frameGapAtMs: frame.at,
    tickGapMs: longestGap(rec.ticks, rec.start, rec.end).gap,
  };
}

// One fresh worker per run, as the page uses them: first a job that fails before any
// derivation (so the worker has loaded its crypto library), then a seal at the cost, timed from
// post to answer; with `warm`, a second seal in the same worker, whose memory is then already
// touched as the main thread's is in the Argon2id table. Also times the worker's start.
const WORKER_SEAL = `
  const [opslimit, memlimit, warm, prewarm] = arguments;
  const worker = new Worker('./worker.js');
  const ask = (message) => new Promise((resolve, reject) => {
    // The word that readied memory is there is no answer to a job.
    worker.onmessage = (e) => e.data?.warmed === undefined && resolve(e.data);
    worker.onerror = (e) => reject(new Error(e.message || 'worker failed'));
    worker.postMessage(message);
  });
  const born = performance.now();
  if (prewarm) worker.postMessage({ warm: memlimit });
  const seal = () => ask({ op: 'seal', options: { plaintext: 'benchmark', mode: 'self',
    password: ${JSON.stringify(PHRASE)}, opslimit, memlimit } });
  return ask({ op: 'open', options: { vault: {}, password: 'x' } }).then(async () => {
    const ready = performance.now();
    const answer = await seal();
    const done = performance.now();
    const again = warm ? await seal() : null;
    const warmMs = performance.now() - done;
    worker.terminate();
    if (!answer.ok || (again && !again.ok)) throw new Error((again && again.message) || answer.message);
    return { startMs: ready - born, sealMs: done - ready, warmMs: warm ? warmMs : null,
             vault: answer.value };
  });`;

async function workerSeals(view, cost, runs) {
  const out = { startMs: [], sealMs: [], warmMs: [], prewarmedMs: [], vault: null };
  const memlimit = cost.memlimitMiB * 1024 * 1024;
  for (let i = 0; i < runs; i++) {
    const r = await view.execute(WORKER_SEAL, cost.opslimit, memlimit, true, false);
    out.startMs.push(r.startMs);
    out.sealMs.push(r.sealMs);
    out.warmMs.push(r.warmMs);
    out.vault = r.vault;
    // In turn with the fresh one: a worker whose memory was readied before the seal.
    out.prewarmedMs.push((await view.execute(WORKER_SEAL, cost.opslimit, memlimit, false, true)).sealMs);
  }
  return out;
}

// Opens `vault` through the Open panel while sampling the process tree; returns the peak and
// the memory a few seconds after the worker has ended.
async function hostileOpen(view, appPid, vault) {
  await view.click(`#${PAGE.tabOpen}`);
  await view.execute(
    `const box = document.getElementById('${PAGE.decryptInput}');
     box.value = arguments[0];
     box.dispatchEvent(new Event('input', { bubbles: true }));`,
    JSON.stringify(vault, null, 2),
  );
  await view.type(`#${PAGE.decryptPassword}`, PHRASE);
  const stop = sampleTreePeak(appPid);
  await view.click(`#${PAGE.decryptSubmit}`);
  await waitFor(
    async () => {
      const s = await view.execute(`const s = document.getElementById('${PAGE.decryptStatus}');
                                  return [s.textContent, s.className];`);
      if (s[1].includes('err')) throw new Error(`hostile open: ${s[0]}`);
      return s[0] === OPENED;
    },
    600000,
    'the hostile open',
  );
  const peak = stop();
  await sleep(3000);
  const after = treeMemory(appPid);
  await view.click(`#${PAGE.tabLock}`);
  return { peak, after };
}

/**
 * Every worker figure, from one automation window that has just become Ready. Memory first, so
 * that nothing but the hostile open (and the worker that seals its vault) lies between the two
 * idle readings.
 */
export async function workerFigures(view, appPid, { runs }) {
  const figures = { gaps: [], idleGaps: [], argon2: {}, memory: {} };
  figures.memory.idle = treeMemory(appPid);
  const hostile = COSTS.find((c) => c.name === 'hostile');
  const { vault } = await view.execute(
    WORKER_SEAL,
    hostile.opslimit,
    hostile.memlimitMiB * 1024 * 1024,
    false,
    false,
  );
  const opened = await hostileOpen(view, appPid, vault);
  figures.memory.hostilePeak = opened.peak;
  figures.memory.afterHostile = opened.after;

  for (let i = 0; i < runs; i++) {
    const seal = await vaultSealGaps(view);
    figures.gaps.push(seal);
    figures.idleGaps.push(await idleGaps(view, Math.min(seal.sealMs, 10000)));
  }
  for (const cost of COSTS) {
    figures.argon2[cost.name] = await workerSeals(view, cost, runs);
    delete figures.argon2[cost.name].vault;
  }
  // The last worker's memory goes back within a few seconds; later figures start from there.
  await sleep(3000);
  return figures;
}

/** The tables of the worker's figures; `mainThread` holds the page's main-thread Argon2id times. */
export function workerTables(figures, mainThread) {
  const gaps = figures.gaps;
  const frame = gaps.map((g) => g.frameGapMs);
  const tick = gaps.map((g) => g.tickGapMs);
  const idleFrame = figures.idleGaps.map((g) => g.frameGapMs);
  const idleTick = figures.idleGaps.map((g) => g.tickGapMs);
  const out = [];
  out.push(
    formatTable(
      'Page responsiveness during a "Vault" seal in the real window (derivation in the crypto worker)',
      ['figure', 'median', '(max)', `target < ${TARGET_FRAME_GAP_MS} ms`, 'note'],
      [
        [
          'longest gap between animation frames',
          ms(median(frame)),
          ms(Math.max(...frame)),
          verdict(median(frame) < TARGET_FRAME_GAP_MS),
          `${gaps.length} seals; began ${gaps.map((g) => ms(g.frameGapAtMs)).join(', ')} ms in`,
        ],
        [
          'longest gap between 10 ms timer ticks',
          ms(median(tick)),
          ms(Math.max(...tick)),
          verdict(median(tick) < TARGET_FRAME_GAP_MS),
          '',
        ],
        [
          '  the same, idle page: frames',
          ms(median(idleFrame)),
          ms(Math.max(...idleFrame)),
          '',
          "as long as each seal (10 s at most), nothing running: the machine's own noise",
        ],
        ['  the same, idle page: timer ticks', ms(median(idleTick)), ms(Math.max(...idleTick)), '', ''],
        [
          'seal, submit to "Locked!"',
          ms(median(gaps.map((g) => g.sealMs))),
          '',
          '',
          'includes the worker start',
        ],
      ],
    ),
  );
  out.push(
    formatTable(
      'Argon2id in the crypto worker beside the page main thread (same window): a fresh worker, one whose memory was readied first (as while a phrase is typed), and a second seal in the same worker; worker start: created to its first answer, its library loaded and its derivation code warmed',
      [
        'cost',
        'runs',
        'worker seal',
        '(min)',
        'memory readied',
        '(min)',
        'warm worker',
        '(min)',
        'main thread',
        '(min)',
        'warm worker/main',
        'worker start',
      ],
      COSTS.map((cost) => {
        const w = figures.argon2[cost.name];
        const main = mainThread[cost.name] ?? [];
        return [
          cost.name,
          w.sealMs.length,
          ms(median(w.sealMs)),
          ms(min(w.sealMs)),
          ms(median(w.prewarmedMs)),
          ms(min(w.prewarmedMs)),
          ms(median(w.warmMs)),
          ms(min(w.warmMs)),
          ms(median(main)),
          ms(min(main)),
          ratio(median(w.warmMs) / median(main)),
          ms(median(w.startMs)),
        ];
      }),
    ),
  );
  const m = figures.memory;
  const growth = (key) => m.afterHostile[key] / m.idle[key] - 1;
  const pct = (v) => (Number.isFinite(v) ? `${(100 * v).toFixed(1)}%` : 'n/a');
  out.push(
    formatTable(
      'Memory around a hostile-maximum open (10 passes, 256 MiB) through the Open panel: MiB over the app tree',
      ['state', 'tree RSS', 'tree PSS', 'note (PSS moves with other processes sharing libraries)'],
      [
        ['idle after Ready', mib(m.idle.rss), mib(m.idle.pss), 'automation window, before any seal'],
        ['peak during the open', mib(m.hostilePeak.rss), mib(m.hostilePeak.pss), 'sampled every 20 ms'],
        [
          '3 s after the open',
          mib(m.afterHostile.rss),
          mib(m.afterHostile.pss),
          'its worker ended; includes showing the result',
        ],
        [
          `growth (target <= ${100 * TARGET_IDLE_GROWTH}%)`,
          pct(growth('rss')),
          pct(growth('pss')),
          verdict(growth('rss') <= TARGET_IDLE_GROWTH && growth('pss') <= TARGET_IDLE_GROWTH),
        ],
      ],
    ),
  );
  return out.join('\n');
}
