// The memory the hosted page takes on a phone: the built site served on 127.0.0.1, opened in
// Chromium with a phone's screen and touch (the site tests' profiles) and in Firefox ESR, and
// in each a Vault-strength seal (6 passes over 128 MiB) and the open of a hostile vault that asks
// for the most a vault may (10 passes over 256 MiB). Each operation runs in a fresh browser; the
// figure is the peak resident memory (VmHWM) of the browser process that holds the page and its
// crypto worker, beside its resident memory at Ready. A measurement, not a test: it prints a
// table and never fails on a figure.
//   node bench/site-memory.mjs [--runs=N]     (scripts/bench.sh --site-memory[=N])
import { readdirSync, readFileSync } from 'node:fs';
import { parseArgs } from 'node:util';

import { engine } from '../tests/engine/support.mjs';
import { serveSite } from '../tests/site/server.mjs';
import {
  buildSignedSite,
  pasteInto,
  PROFILES,
  removeDir,
  settledStatus,
  startProfile,
} from '../tests/site/harness.mjs';
import { median } from './lib/stats.mjs';
import { formatTable } from './lib/table.mjs';
import { PAGE } from '../tests/support/page.mjs';

const { values: flags } = parseArgs({ options: { runs: { type: 'string', default: '1' } } });
const runs = Number(flags.runs);
const log = (line) => process.stderr.write(`site-memory: ${line}\n`);
const MESSAGE = 'A short note to keep.';
const PHRASE = 'tulip Ladder 7 ocean-brisk';
const MiB = 1024 * 1024;

/** Every live process under `pid` (its children, theirs, ...), with its command line. */
function descendants(pid) {
  const parent = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parent.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // ended meanwhile
    }
  }
  const found = [];
  const walk = (p) => {
    for (const [child, of] of parent) {
      if (of === p) {
        found.push(child);
        walk(child);
      }
    }
  };
  walk(pid);
  return found;
}

/** VmRSS and VmHWM (bytes) of `pid`, or null once it has ended. */
function memoryOf(pid) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    const kib = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(status)?.[1] ?? 0) * 1024;
    return { rss: kib('VmRSS'), hwm: kib('VmHWM') };
  } catch {
    return null;
  }
}

function snapshot(browserPid) {
  const all = new Map();
  for (const pid of [browserPid, ...descendants(browserPid)]) {
    const m = memoryOf(pid);
    if (m) all.set(pid, m);
  }
  return all;
}

/**
 * Runs `operation(target, page)` in a fresh browser of `profile` and returns the peak resident
 * memory of the process whose peak rose the most (the page's), and its resident memory at Ready.
 */
async function measure(profile, url, operation) {
  const target = await startProfile(profile, { spki: '' });
  try {
    const page = await target.open(url);
    const pid = target.browser.process().pid;
    const before = snapshot(pid);
    await operation(target, page);
    const after = snapshot(pid);
    let best = null;
    for (const [p, m] of after) {
      const was = before.get(p) ?? { rss: 0, hwm: 0 };
      const rise = m.hwm - was.hwm;
      if (!best || rise > best.rise) best = { rise, peak: m.hwm, ready: was.rss };
    }
    await page.close();
    return best;
  } finally {
    await target.close();
  }
}

async function sealVault(target, page) {
  await pasteInto(page, `#${PAGE.encryptMessage}`, MESSAGE);
  await pasteInto(page, `#${PAGE.encryptPassword}`, PHRASE);
  await target.press(page, `#${PAGE.lockPresetVault}`);
  await target.press(page, `#${PAGE.encryptSubmit}`);
  const status = await settledStatus(page, PAGE.encryptStatus, 'Encrypting...');
  if (!status.text.startsWith('Locked!')) throw new Error(`the seal failed: ${status.text}`);
}

function openHostile(vaultText) {
  return async (target, page) => {
    await target.press(page, `#${PAGE.tabOpen}`);
    await pasteInto(page, `#${PAGE.decryptInput}`, vaultText);
    await pasteInto(page, `#${PAGE.decryptPassword}`, PHRASE);
    await target.press(page, `#${PAGE.decryptSubmit}`);
    const status = await settledStatus(page, PAGE.decryptStatus, 'Decrypting...');
    if (status.text !== 'Decrypted successfully') throw new Error(`the open failed: ${status.text}`);
  };
}

log('building the page and the site');
const site = await buildSignedSite();
const server = await serveSite(site.siteDir);
try {
  log('sealing the hostile vault (10 passes over 256 MiB) in Node');
  const hostile = engine.fileForm(
    engine.encryptVault({
      plaintext: MESSAGE,
      password: PHRASE,
      mode: 'share',
      opslimit: 10,
      memlimit: 256 * MiB,
    }),
  );
  const operations = [
    ['Vault-strength seal (6 passes, 128 MiB)', sealVault],
    ['hostile maximum open (10 passes, 256 MiB)', openHostile(hostile)],
  ];
  const rows = [];
  for (const profile of Object.keys(PROFILES)) {
    for (const [name, operation] of operations) {
      const figures = [];
      for (let i = 0; i < runs; i++) {
        log(`${profile}: ${name} ${i + 1}/${runs}`);
        figures.push(await measure(profile, `${server.url}chat/`, operation));
      }
      const mib = (pick) => `${(median(figures.map(pick)) / MiB).toFixed(0)} MiB`;
      rows.push([profile, name, mib((f) => f.ready), mib((f) => f.peak), mib((f) => f.peak - f.ready)]);
    }
  }
  const title = `Hosted page memory: resident memory of the page's process (${runs} run${runs === 1 ? '' : 's'} each, median)`;
  console.log(formatTable(title, ['profile', 'operation', 'at Ready', 'peak', 'peak - Ready'], rows));
} finally {
  await server.close();
  await removeDir(site.dir);
}
