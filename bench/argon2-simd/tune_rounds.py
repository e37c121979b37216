"""Rewrites libsodium's SSSE3 Argon2 round header for wasm SIMD (see build.sh): the two byte
rotations become constant shuffles and the 32x32->64 bit multiply an extending multiply."""
import sys

source, target = sys.argv[1], sys.argv[2]
text = open(source).read()
replacements = {
    "_mm_shuffle_epi8((x), r24)":
        "wasm_i8x16_shuffle((x), (x), 3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10)",
    "_mm_shuffle_epi8((x), r16)":
        "wasm_i8x16_shuffle((x), (x), 2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9)",
    "const __m128i z = _mm_mul_epu32(x, y);":
        "const __m128i z = wasm_u64x2_extmul_low_u32x4(wasm_i32x4_shuffle(x, x, 0, 2, 0, 2),\n"
        "                                                  wasm_i32x4_shuffle(y, y, 0, 2, 0, 2));",
}
for old, new in replacements.items():
    if old not in text:
        sys.exit(f"tune_rounds.py: the round header no longer holds {old!r}")
    text = text.replace(old, new)
text = text.replace('#include "private/common.h"', '#include <wasm_simd128.h>\n#include "private/common.h"', 1)
open(target, "w").write(text)
