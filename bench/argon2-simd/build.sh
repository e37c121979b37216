#!/usr/bin/env bash
# Builds the Argon2id-only wasm module with wasm SIMD from Debian's own libsodium source package,
# with Debian's emscripten. Writes OUT_DIR/argon2-simd.wasm (default build/argon2-simd).
#   bench/argon2-simd/build.sh [OUT_DIR]
# Needs: a deb-src line for the Debian mirror, dpkg-dev, emscripten and binaryen (all Debian's).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$(realpath -m "${1:-$root/build/argon2-simd}")
mkdir -p "$out"

src=$(ls -d "$out"/libsodium-*/ 2>/dev/null | head -n 1 || true)
if [ -z "$src" ]; then
  (cd "$out" && apt-get -o DPkg::Lock::Timeout=900 source libsodium >&2)
  src=$(ls -d "$out"/libsodium-*/ | head -n 1)
fi
lib="$src/src/libsodium"
a2="$lib/crypto_pwhash/argon2"
b2="$lib/crypto_generichash/blake2b/ref"

# The SSSE3 filler is selected by the same header checks as on x86; emscripten's SSE headers turn
# its intrinsics into wasm SIMD128 instructions. Two of them have no cheap wasm form there: the
# byte shuffles of the 16 and 24 bit rotations (a variable swizzle) and the 32x32->64 bit multiply
# (a full 64-bit lane multiply). A copy of the round header states them as constant shuffles and
# an extending multiply; everything else is libsodium's source as Debian ships it.
tuned="$out/tuned"
mkdir -p "$tuned"
cp "$a2/argon2-fill-block-ssse3.c" "$tuned/"
python3 "$here/tune_rounds.py" "$a2/blamka-round-ssse3.h" "$tuned/blamka-round-ssse3.h"

build() {  # OUTPUT FILLER_DIR
  emcc -O3 -msimd128 -msse2 -mssse3 \
    -DHAVE_EMMINTRIN_H -DHAVE_TMMINTRIN_H -DNATIVE_LITTLE_ENDIAN -DCONFIGURED \
    -I"$lib/include/sodium" -I"$lib/include" -I"$a2" -I"$b2" \
    "$here/derive.c" "$2/argon2-fill-block-ssse3.c" \
    "$a2/argon2.c" "$a2/argon2-core.c" "$a2/argon2-fill-block-ref.c" \
    "$a2/blake2b-long.c" "$b2/blake2b-ref.c" "$b2/blake2b-compress-ref.c" "$b2/generichash_blake2b.c" \
    --no-entry -sSTANDALONE_WASM -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB \
    -sEXPORTED_FUNCTIONS=_derive_argon2id,_malloc,_free -sERROR_ON_UNDEFINED_SYMBOLS=1 \
    -o "$1"
}
build "$out/argon2-simd.wasm" "$tuned"
echo "$out/argon2-simd.wasm"
