// Checks the SIMD module against native libsodium over a table of parameters: every key must be
// byte-for-byte the same. Runs the module in Node (which has wasm SIMD); the benchmark checks the
// same module's keys inside the real window at the preset costs.
//   node bench/argon2-simd/check_keys.mjs build/argon2-simd/argon2-simd.wasm
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import sodium from 'libsodium-wrappers-sumo';
import { makeArgon2id } from './derive.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const wasm = process.argv[2];
const MiB = 1024 * 1024;
const hex = (bytes) => Buffer.from(bytes).toString('hex');
const bytes = (n, seed) => Uint8Array.from({ length: n }, (_, i) => (i * 37 + seed) & 0xff);

// Phrase bytes, salt, passes, memory, output length: the smallest memory libsodium accepts (8 KiB),
// sizes that are not a multiple of the four-slice segment nor a power of two, phrases of 0, 1, 64,
// 65 and 200 bytes (Blake2b's block is 128 bytes; H0 adds 28 before the phrase), UTF-8, binary
// and all-zero salts, and tags shorter and longer than one Blake2b output.
const utf8 = (text) => new TextEncoder().encode(text);
const CASES = [
  { phrase: utf8('correct horse battery staple'), salt: bytes(16, 1), ops: 1, mem: 8 * 1024, out: 32 },
  { phrase: new Uint8Array(0), salt: bytes(16, 2), ops: 1, mem: 8 * MiB, out: 32 },
  { phrase: bytes(1, 6), salt: new Uint8Array(16), ops: 2, mem: 8 * MiB + 1024, out: 64 },
  { phrase: bytes(64, 8), salt: bytes(16, 9), ops: 3, mem: 12 * 1024, out: 32 },
  { phrase: bytes(65, 12), salt: bytes(16, 13), ops: 1, mem: 1000 * 1024, out: 32 },
  { phrase: bytes(200, 3), salt: bytes(16, 4), ops: 3, mem: 8 * MiB, out: 32 },
  { phrase: utf8('naïve café ключ 🔑'), salt: bytes(16, 5), ops: 2, mem: 8 * MiB + 3 * 1024, out: 16 },
  { phrase: bytes(33, 7), salt: bytes(16, 255), ops: 4, mem: 9 * MiB, out: 128 },
  { phrase: bytes(12, 10), salt: bytes(16, 11), ops: 5, mem: 12 * MiB - 7 * 1024, out: 24 },
  { phrase: utf8('benchmark phrase of no value'), salt: new Uint8Array(16), ops: 1, mem: 33 * MiB, out: 32 },
];

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'argon2-keys-'));
try {
  const native = path.join(dir, 'native_keys');
  execFileSync('cc', ['-O2', '-o', native, path.join(here, 'native_keys.c'), '-lsodium']);
  const input = CASES.map((c) => [hex(c.phrase) || '-', hex(c.salt), c.ops, c.mem, c.out].join(' ')).join(
    '\n',
  );
  const expected = execFileSync(native, { input }).toString().trim().split('\n');

  await sodium.ready;
  const { instance } = await WebAssembly.instantiate(fs.readFileSync(wasm), {});
  const derive = makeArgon2id(sodium, instance.exports);
  let failed = 0;
  for (const [i, c] of CASES.entries()) {
    const key = hex(derive(c.out, c.phrase, c.salt, c.ops, c.mem));
    const ok = key === expected[i];
    if (!ok) failed++;
    console.log(
      `${ok ? 'same' : 'DIFFERENT'}  ops ${c.ops}, ${c.mem / 1024} KiB, ` +
        `${c.phrase.length}-byte phrase, ${c.out}-byte key`,
    );
  }
  console.log(
    failed ? `${failed} of ${CASES.length} keys differ` : `all ${CASES.length} keys equal native libsodium's`,
  );
  process.exitCode = failed ? 1 : 0;
} finally {
  fs.rmSync(dir, { recursive: true, force: true });
}
