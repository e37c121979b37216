/* Argon2id's memory filling (version 0x13, one lane), written from the Argon2 design with 128-bit
   wasm SIMD: the part of a derivation that takes nearly all its time. The caller hashes the
   inputs into the first two blocks and the last block into the tag (Blake2b, which the page's
   crypto library has; see derive.mjs).

   Memory: the blocks start at argon2id_blocks(), 1024 bytes each, above the stack; the caller
   grows the memory to hold them before the call. The working blocks on the stack hold secrets
   too, so the caller wipes all the memory it used afterwards, stack included (a wipe here would
   be a dead store the compiler may drop). */
#include <stdint.h>
#include <wasm_simd128.h>

#define BLOCK_VECS 64   /* 128-bit vectors in a block */
#define SLICES 4
#define STATES 4 /* 16-word states permuted side by side */
#define ADDRESSES_PER_BLOCK 128
#define ARGON2ID 2

typedef struct {
  v128_t v[BLOCK_VECS];
} block;

extern unsigned char __heap_base;

/* The first block's address: past the stack and static data, on a block boundary. */
__attribute__((export_name("argon2id_blocks"))) uintptr_t argon2id_blocks(void) {
  return ((uintptr_t)&__heap_base + 1023u) & ~(uintptr_t)1023u;
}

/* x + y + 2 * lo32(x) * lo32(y) in each 64-bit lane: the multiply that makes the block function
   costly to compute on memory-poor hardware. */
static inline v128_t blamka(v128_t x, v128_t y) {
  const v128_t product = wasm_u64x2_extmul_low_u32x4(wasm_i32x4_shuffle(x, x, 0, 2, 0, 2),
                                                     wasm_i32x4_shuffle(y, y, 0, 2, 0, 2));
  return wasm_i64x2_add(wasm_i64x2_add(x, y), wasm_i64x2_add(product, product));
}

/* Right rotations of each 64-bit lane; the byte-sized ones are constant shuffles. */
static inline v128_t rotr32(v128_t x) { return wasm_i32x4_shuffle(x, x, 1, 0, 3, 2); }
static inline v128_t rotr24(v128_t x) {
  return wasm_i8x16_shuffle(x, x, 3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10);
}
static inline v128_t rotr16(v128_t x) {
  return wasm_i8x16_shuffle(x, x, 2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9);
}
static inline v128_t rotr63(v128_t x) {
  return wasm_v128_or(wasm_i64x2_add(x, x), wasm_u64x2_shr(x, 63));
}

/* One step of Blake2b's G with the BlaMka multiply, on every column pair q[k] = (a, b, c, d). */
#define G_ALL(q)                                                                                \
  for (int k = 0; k < 2 * STATES; k++) {                                                        \
    *q[k][0] = blamka(*q[k][0], *q[k][1]);                                                      \
  }                                                                                             \
  for (int k = 0; k < 2 * STATES; k++) *q[k][3] = rotr32(wasm_v128_xor(*q[k][3], *q[k][0]));    \
  for (int k = 0; k < 2 * STATES; k++) *q[k][2] = blamka(*q[k][2], *q[k][3]);                   \
  for (int k = 0; k < 2 * STATES; k++) *q[k][1] = rotr24(wasm_v128_xor(*q[k][1], *q[k][2]));    \
  for (int k = 0; k < 2 * STATES; k++) *q[k][0] = blamka(*q[k][0], *q[k][1]);                   \
  for (int k = 0; k < 2 * STATES; k++) *q[k][3] = rotr16(wasm_v128_xor(*q[k][3], *q[k][0]));    \
  for (int k = 0; k < 2 * STATES; k++) *q[k][2] = blamka(*q[k][2], *q[k][3]);                   \
  for (int k = 0; k < 2 * STATES; k++) *q[k][1] = rotr63(wasm_v128_xor(*q[k][1], *q[k][2]));

/* Turns rows b, c and d of a state one, two and three words left (`back`: right again), so that
   the diagonals line up as columns. */
static inline void turn(v128_t **s, int back) {
  v128_t b0 = *s[2], b1 = *s[3], c0 = *s[4], d0 = *s[6], d1 = *s[7];
  *s[2] = back ? wasm_i64x2_shuffle(b1, b0, 1, 2) : wasm_i64x2_shuffle(b0, b1, 1, 2);
  *s[3] = back ? wasm_i64x2_shuffle(b0, b1, 1, 2) : wasm_i64x2_shuffle(b1, b0, 1, 2);
  *s[4] = *s[5];
  *s[5] = c0;
  *s[6] = back ? wasm_i64x2_shuffle(d0, d1, 1, 2) : wasm_i64x2_shuffle(d1, d0, 1, 2);
  *s[7] = back ? wasm_i64x2_shuffle(d1, d0, 1, 2) : wasm_i64x2_shuffle(d0, d1, 1, 2);
}

/* The permutation P on STATES independent 16-word states at once, each held as eight vectors:
   s[0] s[1] are words 0-3 (row a), s[2] s[3] words 4-7 (b), s[4] s[5] 8-11 (c), s[6] s[7] 12-15
   (d). Running several states side by side keeps the processor busy while one waits on a
   multiply (one state at a time measured a third slower). */
static inline void permute(v128_t *v[STATES][8]) {
  v128_t *q[2 * STATES][4];
  for (int n = 0; n < STATES; n++)
    for (int h = 0; h < 2; h++)
      for (int r = 0; r < 4; r++) q[2 * n + h][r] = v[n][2 * r + h];
  G_ALL(q)
  for (int n = 0; n < STATES; n++) turn(v[n], 0);
  G_ALL(q)
  for (int n = 0; n < STATES; n++) turn(v[n], 1);
}

/* next = P(prev ^ ref) ^ prev ^ ref, also xored with next's old value on later passes. */
static void fill_block(const block *prev, const block *ref, block *next, int with_xor) {
  block r, keep;
  for (int i = 0; i < BLOCK_VECS; i++) {
    r.v[i] = wasm_v128_xor(prev->v[i], ref->v[i]);
    keep.v[i] = with_xor ? wasm_v128_xor(r.v[i], next->v[i]) : r.v[i];
  }
  for (int i = 0; i < 8; i += STATES) {
    v128_t *v[STATES][8];
    for (int n = 0; n < STATES; n++)
      for (int j = 0; j < 8; j++) v[n][j] = &r.v[8 * (i + n) + j];
    permute(v);
  }
  for (int i = 0; i < 8; i += STATES) {
    v128_t *v[STATES][8];
    for (int n = 0; n < STATES; n++)
      for (int j = 0; j < 8; j++) v[n][j] = &r.v[i + n + 8 * j];
    permute(v);
  }
  for (int i = 0; i < BLOCK_VECS; i++) next->v[i] = wasm_v128_xor(keep.v[i], r.v[i]);
}

/* Where the block at `index` of this segment takes its reference, from the 32 pseudo-random
   bits: a position biased towards recent blocks, within the blocks already final for this pass. */
static uint32_t reference_index(uint32_t pass, uint32_t slice, uint32_t index, uint32_t segment,
                                uint32_t lane_length, uint32_t pseudo_random) {
  uint32_t area;
  uint32_t start = 0;
  if (pass == 0) {
    area = slice * segment + index - 1;
  } else {
    area = lane_length - segment + index - 1;
    start = slice == SLICES - 1 ? 0 : (slice + 1) * segment;
  }
  uint64_t x = (uint64_t)pseudo_random * pseudo_random >> 32;
  uint64_t relative = area - 1 - ((uint64_t)area * x >> 32);
  return (uint32_t)((start + relative) % lane_length);
}

/* The next block of reference positions for data-independent addressing. */
static void next_addresses(block *address, block *input, const block *zero) {
  uint64_t *counter = (uint64_t *)&input->v[3];
  counter[0]++; /* word 6 */
  fill_block(zero, input, address, 0);
  fill_block(zero, address, address, 0);
}

/* Fills `blocks` blocks (a multiple of four, at least eight) over `passes` passes; blocks 0 and 1
   must hold H'(H0 || 0 || 0) and H'(H0 || 1 || 0). The last block is then the input of the tag. */
__attribute__((export_name("argon2id_fill"))) void argon2id_fill(uint32_t blocks, uint32_t passes) {
  block *memory = (block *)argon2id_blocks();
  const uint32_t segment = blocks / SLICES;
  block zero, input, address;

  for (uint32_t pass = 0; pass < passes; pass++) {
    for (uint32_t slice = 0; slice < SLICES; slice++) {
      /* Argon2id: the first half of the first pass picks references independently of the data. */
      const int independent = pass == 0 && slice < 2;
      if (independent) {
        for (int i = 0; i < BLOCK_VECS; i++) zero.v[i] = input.v[i] = wasm_i64x2_splat(0);
        uint64_t *words = (uint64_t *)input.v;
        words[0] = pass;
        words[1] = 0; /* lane */
        words[2] = slice;
        words[3] = blocks;
        words[4] = passes;
        words[5] = ARGON2ID;
      }
      uint32_t first = 0;
      if (pass == 0 && slice == 0) {
        first = 2; /* blocks 0 and 1 come from the caller */
        if (independent) next_addresses(&address, &input, &zero);
      }
      for (uint32_t index = first; index < segment; index++) {
        const uint32_t current = slice * segment + index;
        const uint32_t previous = current == 0 ? blocks - 1 : current - 1;
        uint64_t pseudo_random;
        if (independent) {
          if (index % ADDRESSES_PER_BLOCK == 0) next_addresses(&address, &input, &zero);
          pseudo_random = ((const uint64_t *)address.v)[index % ADDRESSES_PER_BLOCK];
        } else {
          pseudo_random = ((const uint64_t *)memory[previous].v)[0];
        }
        /* One lane: the upper half, which would pick the lane, is unused. */
        const uint32_t ref = reference_index(pass, slice, index, segment, blocks,
                                             (uint32_t)pseudo_random);
        fill_block(&memory[previous], &memory[ref], &memory[current], pass != 0);
      }
    }
  }
}
