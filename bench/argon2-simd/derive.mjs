// The caller's half of the SIMD module (argon2id.c): H0, the first two blocks, and the tag, with
// the library's Blake2b, exactly as crypto_pwhash derives (Argon2id v1.3, one lane, no secret,
// no associated data). Self-contained, so the benchmark can hand its source text to the page as
// it is; check_keys.mjs runs the same function in Node.

/**
 * Returns derive(outlen, phrase, salt, opslimit, memlimit) over the module instance's `exports`,
 * using `sodium` (libsodium-wrappers) for Blake2b. Everything it used in the module's memory and
 * in its own buffers is wiped before it returns.
 */
export function makeArgon2id(sodium, exports) {
  const BLOCK = 1024;
  const wipe = (bytes) => sodium.memzero(bytes);
  const le32 = (n) => {
    const bytes = new Uint8Array(4);
    new DataView(bytes.buffer).setUint32(0, n, true);
    return bytes;
  };
  const concat = (parts) => {
    const out = new Uint8Array(parts.reduce((n, part) => n + part.length, 0));
    let at = 0;
    for (const part of parts) {
      out.set(part, at);
      at += part.length;
    }
    return out;
  };
  // H': Blake2b stretched to `length` bytes.
  const hashLong = (length, input) => {
    const prefixed = concat([le32(length), input]);
    try {
      if (length <= 64) return sodium.crypto_generichash(length, prefixed, null);
      const out = new Uint8Array(length);
      const rounds = Math.ceil(length / 32) - 2;
      let v = sodium.crypto_generichash(64, prefixed, null);
      for (let i = 1; i < rounds; i++) {
        out.set(v.subarray(0, 32), (i - 1) * 32);
        const next = sodium.crypto_generichash(64, v, null);
        wipe(v);
        v = next;
      }
      out.set(v.subarray(0, 32), (rounds - 1) * 32);
      const last = sodium.crypto_generichash(length - 32 * rounds, v, null);
      out.set(last, 32 * rounds);
      wipe(v);
      wipe(last);
      return out;
    } finally {
      wipe(prefixed);
    }
  };

  return function derive(outlen, phrase, salt, opslimit, memlimit) {
    const kib = Math.floor(memlimit / BLOCK);
    const blocks = kib - (kib % 4);
    const base = exports.argon2id_blocks();
    const used = base + blocks * BLOCK;
    const have = exports.memory.buffer.byteLength;
    if (used > have) exports.memory.grow(Math.ceil((used - have) / 65536));
    const h0Input = concat([
      ...[1, outlen, kib, opslimit, 0x13, 2].map(le32), // lanes, tag length, KiB, passes, version, Argon2id
      le32(phrase.length),
      phrase,
      le32(salt.length),
      salt,
      le32(0), // no secret
      le32(0), // no associated data
    ]);
    const held = [h0Input];
    try {
      const h0 = sodium.crypto_generichash(64, h0Input, null);
      held.push(h0);
      for (const column of [0, 1]) {
        const seed = concat([h0, le32(column), le32(0)]);
        held.push(seed);
        const block = hashLong(BLOCK, seed);
        held.push(block);
        new Uint8Array(exports.memory.buffer, base + column * BLOCK, BLOCK).set(block);
      }
      exports.argon2id_fill(blocks, opslimit);
      const last = new Uint8Array(exports.memory.buffer, base + (blocks - 1) * BLOCK, BLOCK).slice();
      held.push(last);
      return hashLong(outlen, last);
    } finally {
      for (const bytes of held) wipe(bytes);
      // Looked up now: growing replaces the buffer. The stack below the blocks held working blocks.
      new Uint8Array(exports.memory.buffer, 0, used).fill(0);
    }
  };
}
