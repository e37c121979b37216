// Times `dovro-cli open` as a user runs it (the whole process: start, read, derive, decrypt,
// write) at each Argon2id cost, on a vault it sealed itself at that cost. Beside native
// libsodium's bare derivation it shows what the tool adds around the derivation.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const PHRASE = 'benchmark-phrase-of-no-value-42';

function run(binary, args, input) {
  const result = spawnSync(binary, args, { input, maxBuffer: 16 * 1024 * 1024 });
  if (result.status !== 0) throw new Error(`dovro-cli ${args[0]}: ${result.stderr}`);
  return result.stdout;
}

/** Milliseconds per open, by cost name; `runs[i]` opens at `costs[i]` (0 leaves a cost out). */
export function cliOpenTimes(binary, costs, runs) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dovro-bench-cli-'));
  const phraseFile = path.join(dir, 'phrase');
  fs.writeFileSync(phraseFile, PHRASE);
  const times = {};
  try {
    for (const [i, cost] of costs.entries()) {
      if (!(runs[i] > 0)) continue;
      const vault = path.join(dir, `${cost.name}.vault.json`);
      const limits = ['--opslimit', String(cost.opslimit), '--memlimit', String(cost.memlimitMiB * 1048576)];
      fs.writeFileSync(
        vault,
        run(binary, ['seal', '--phrase-file', phraseFile, ...limits], 'a short benchmark message'),
      );
      times[cost.name] = [];
      for (let r = 0; r < runs[i]; r++) {
        const started = performance.now();
        run(binary, ['open', '--phrase-file', phraseFile, vault]);
        times[cost.name].push(performance.now() - started);
      }
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  return times;
}
