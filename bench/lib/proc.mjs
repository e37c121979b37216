// The app's process tree as /proc shows it: the UI process and the web and network processes it
// starts. Memory figures are summed over the tree, since the page's memory lives in the web process.
import fs from 'node:fs';

function stat(pid) {
  try {
    const text = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The command name sits in parentheses and may itself hold spaces or parentheses.
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return { ppid: Number(fields[1]) };
  } catch {
    return null;
  }
}

export function childrenOf(pid) {
  const out = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    if (stat(entry)?.ppid === pid) out.push(Number(entry));
  }
  return out;
}

// CPU time the process has used so far (user + system), in ms at the kernel's 10 ms tick. On a
// shared machine it moves far less than wall time, which includes waiting for a core.
export function cpuMs(pid) {
  try {
    const text = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return (Number(fields[11]) + Number(fields[12])) * 10;
  } catch {
    return NaN;
  }
}

export function treeOf(pid) {
  const all = [pid];
  for (let i = 0; i < all.length; i++) all.push(...childrenOf(all[i]));
  return all;
}

export function commandName(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '';
  }
}

export function alive(pid) {
  return stat(pid) !== null;
}

function statusKb(pid, field) {
  try {
    const line = fs
      .readFileSync(`/proc/${pid}/status`, 'utf8')
      .split('\n')
      .find((l) => l.startsWith(`${field}:`));
    return line ? Number(line.split(/\s+/)[1]) : 0;
  } catch {
    return 0;
  }
}

// Proportional set size: shared library pages split among the processes that map them, so a sum
// over the tree counts each page once (a plain VmRSS sum counts WebKit's libraries three times).
function pssKb(pid) {
  try {
    const line = fs
      .readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8')
      .split('\n')
      .find((l) => l.startsWith('Pss:'));
    return line ? Number(line.split(/\s+/)[1]) : 0;
  } catch {
    return 0;
  }
}

// Memory of the whole tree now (VmRSS and PSS) and the sum of each process's own peak (VmHWM), in
// MiB. Summed peaks can exceed any moment's total; the web process dominates all of them.
export function treeMemory(pid) {
  const pids = treeOf(pid);
  const mib = (kb) => kb / 1024;
  let rss = 0;
  let hwm = 0;
  let webRss = 0;
  let pss = 0;
  for (const p of pids) {
    pss += pssKb(p);
    const r = statusKb(p, 'VmRSS');
    rss += r;
    hwm += statusKb(p, 'VmHWM');
    if (commandName(p).startsWith('WebKitWebProces')) webRss += r;
  }
  return { rss: mib(rss), pss: mib(pss), hwm: mib(hwm), webRss: mib(webRss), processes: pids.length };
}

// Samples the tree every few milliseconds until stopped; returns the highest RSS and PSS totals.
export function sampleTreePeak(pid, everyMs = 20) {
  const peak = { rss: 0, pss: 0 };
  const take = () => {
    const now = treeMemory(pid);
    peak.rss = Math.max(peak.rss, now.rss);
    peak.pss = Math.max(peak.pss, now.pss);
  };
  take();
  const timer = setInterval(take, everyMs);
  return () => {
    clearInterval(timer);
    take();
    return peak;
  };
}
