// Runs the native benchmark program and sorts its JSON output into Argon2id runs and serving rows.
import { execFileSync } from 'node:child_process';

export function runNative(binary, argon2Runs) {
  const out = execFileSync(binary, [`--argon2-runs=${argon2Runs.join(',')}`, '--benchmark_format=json'], {
    maxBuffer: 64 * 1024 * 1024,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const { benchmarks } = JSON.parse(out.toString());
  const argon2 = {};
  const serving = [];
  for (const b of benchmarks) {
    if (b.run_type !== 'iteration') continue;
    if (b.error_occurred) throw new Error(`${b.name}: ${b.error_message}`);
    // Names read "argon2id/quick/iterations:1/..." and "serve/index.html/real_time".
    const [group, name] = b.run_name.split('/');
    if (group === 'argon2id') (argon2[name] ??= []).push(b.real_time);
    if (group === 'serve') {
      serving.push({
        path: `/${name}`,
        microseconds: b.real_time,
        compressed: b.compressed_bytes,
        raw: b.raw_bytes,
      });
    }
  }
  return { argon2, serving };
}
