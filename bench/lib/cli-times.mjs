// Times `dovro-cli seal` and `dovro-cli open` as a user runs them (the whole process: start,
// read, derive, encrypt or decrypt, write) at each Argon2id cost, opening a vault it sealed itself
// at that cost. Beside native libsodium's bare derivation it shows what the tool adds around the
// derivation, and it is what the window's seal and open are measured against.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const PHRASE = 'benchmark-phrase-of-no-value-42';
const MESSAGE = 'Benchmark message: the figures below are only as good as the machine is quiet.';

function run(binary, args, input) {
  const result = spawnSync(binary, args, { input, maxBuffer: 16 * 1024 * 1024 });
  if (result.status !== 0) throw new Error(`dovro-cli ${args[0]}: ${result.stderr}`);
  return result.stdout;
}

function timed(action) {
  const started = performance.now();
  const out = action();
  return [performance.now() - started, out];
}

/**
 * Milliseconds per seal and per open, by cost name (`{ seal, open }`); `runs[i]` of each at
 * `costs[i]` (0 leaves a cost out). Seals and opens alternate, so both see the same machine.
 */
export function cliTimes(binary, costs, runs) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dovro-bench-cli-'));
  const phraseFile = path.join(dir, 'phrase');
  fs.writeFileSync(phraseFile, PHRASE);
  const times = { seal: {}, open: {} };
  try {
    for (const [i, cost] of costs.entries()) {
      if (!(runs[i] > 0)) continue;
      const vault = path.join(dir, `${cost.name}.vault.json`);
      const limits = ['--opslimit', String(cost.opslimit), '--memlimit', String(cost.memlimitMiB * 1048576)];
      times.seal[cost.name] = [];
      times.open[cost.name] = [];
      for (let r = 0; r < runs[i]; r++) {
        const [sealMs, sealed] = timed(() =>
          run(binary, ['seal', '--phrase-file', phraseFile, ...limits], MESSAGE),
        );
        fs.writeFileSync(vault, sealed);
        const [openMs] = timed(() => run(binary, ['open', '--phrase-file', phraseFile, vault]));
        times.seal[cost.name].push(sealMs);
        times.open[cost.name].push(openMs);
      }
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  return times;
}
