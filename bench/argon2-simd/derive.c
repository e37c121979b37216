/* A key-derivation-only wasm module: Argon2id from libsodium's own sources, with its SSSE3 block
   filler compiled to wasm SIMD. Exports one function with crypto_pwhash's parameters (opslimit
   passes, memlimit in bytes, one lane), plus the allocator the caller needs to pass bytes in. */
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <emscripten/emscripten.h>

#include "argon2-core.h"
#include "argon2.h"

/* The few libsodium runtime pieces the Argon2 sources call, without the rest of the library. */
int sodium_runtime_has_ssse3(void) { return 1; }
int sodium_runtime_has_avx2(void) { return 0; }
int sodium_runtime_has_avx512f(void) { return 0; }
int sodium_runtime_has_sse41(void) { return 0; }

void sodium_memzero(void *const pnt, const size_t len) {
  volatile unsigned char *volatile p = (volatile unsigned char *volatile) pnt;
  size_t i = 0;
  while (i < len) p[i++] = 0U;
}

void sodium_misuse(void) { abort(); }

/* Returns 0 on success, or Argon2's negative error code. */
EMSCRIPTEN_KEEPALIVE int derive_argon2id(uint8_t *out, uint32_t outlen, const uint8_t *passwd,
                                         uint32_t passwdlen, const uint8_t *salt,
                                         uint32_t opslimit, uint32_t memlimit) {
  static int picked = 0;
  if (!picked) {
    argon2_pick_best_implementation();
    picked = 1;
  }
  memset(out, 0, outlen);
  return argon2id_hash_raw(opslimit, memlimit / 1024U, 1U, passwd, passwdlen, salt, 16U, out,
                           outlen);
}
