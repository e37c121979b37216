import { makeArgon2id } from '../argon2-simd/derive.mjs';

// Argon2id as the page runs it: the page's own libsodium, 32-byte output, timed inside the page
// so that the WebDriver round trip stays out of the figure. One derivation per call keeps each
// call well inside the script timeout.

// `key` is native libsodium's answer for the phrase and all-zero salt below: a page that came
// back fast with another key would not have done the work being timed.
export const COSTS = [
  {
    name: 'quick',
    opslimit: 1,
    memlimitMiB: 32,
    key: '5c0ecb89464ced297df019fd50fa31d489e4ef7a6f371489fb7f30042a434325',
  },
  {
    name: 'strong',
    opslimit: 4,
    memlimitMiB: 96,
    key: '238418f165098b4dc9e2211d5f6b3710b025b82b52b32003f5897377b099d2cd',
  },
  {
    name: 'vault',
    opslimit: 6,
    memlimitMiB: 128,
    key: 'aaa6976acf0647fd7bb16f80e9459b06106a95bd3d875f1f5c70886e1518b987',
  },
  {
    name: 'hostile',
    opslimit: 10,
    memlimitMiB: 256,
    key: '8fe6ad74b24a9cb7eb4ba7e0b7660be367324e957a1f48d5c1ccd9ce45a501a6',
  },
];

export const DERIVE = `
  const [opslimit, memlimit, count] = arguments;
  const salt = new Uint8Array(sodium.crypto_pwhash_SALTBYTES);
  let key;
  const started = performance.now();
  for (let i = 0; i < count; i++) {
    key = sodium.crypto_pwhash(32, 'benchmark phrase of no value', salt, opslimit, memlimit,
                               sodium.crypto_pwhash_ALG_ARGON2ID13);
  }
  return { ms: performance.now() - started, key: sodium.to_hex(key) };`;

async function derive(view, cost, count) {
  const { ms, key } = await view.execute(DERIVE, cost.opslimit, cost.memlimitMiB * 1024 * 1024, count);
  if (key !== cost.key) throw new Error(`the page derived a different ${cost.name} key`);
  return ms;
}

export async function pageDerivations(view, cost, runs) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    times.push(await derive(view, cost, 1));
  }
  return times;
}

// The self-test derives six keys at the quick cost (two seals and four opens); the same six in a
// row, in a page that has already run them once, are its Argon2id share of start-up.
export async function selfTestEquivalent(view, runs) {
  const quick = COSTS[0];
  const times = [];
  for (let i = 0; i < runs; i++) {
    times.push(await derive(view, quick, 6));
  }
  return times;
}

// The experimental SIMD module (bench/argon2-simd): its bytes are handed to the page, which
// compiles them under its own content policy and keeps the instance for the following runs; the
// Blake2b steps around it run in the page's libsodium (derive.mjs, passed as source text).
const SIMD_DERIVE = `
  const [wasmBase64, opslimit, memlimit] = arguments;
  return (async () => {
    if (!globalThis.benchArgon2Simd) {
      const bytes = Uint8Array.from(atob(wasmBase64), (c) => c.charCodeAt(0));
      const { instance } = await WebAssembly.instantiate(bytes, {});
      globalThis.benchArgon2Simd = (${makeArgon2id.toString()})(sodium, instance.exports);
    }
    const phrase = new TextEncoder().encode('benchmark phrase of no value');
    const salt = new Uint8Array(16);
    const started = performance.now();
    const key = globalThis.benchArgon2Simd(32, phrase, salt, opslimit, memlimit);
    const ms = performance.now() - started;
    return { ms, key: sodium.to_hex(key) };
  })();`;

export async function simdDerivations(view, wasmBase64, cost, runs) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const { ms, key } = await view.execute(
      SIMD_DERIVE,
      wasmBase64,
      cost.opslimit,
      cost.memlimitMiB * 1024 * 1024,
    );
    if (key !== cost.key) {
      throw new Error(`the SIMD module derived a different ${cost.name} key`);
    }
    times.push(ms);
  }
  return times;
}
