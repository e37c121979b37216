#!/usr/bin/env bash
# Builds the Argon2id SIMD experiment's wasm module (argon2id.c) with Debian's clang and lld.
# Writes OUT_DIR/argon2-simd.wasm (default build/argon2-simd).
#   bench/argon2-simd/build.sh [OUT_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$(realpath -m "${1:-$root/build/argon2-simd}")
mkdir -p "$out"
clang=$(command -v clang-14 || command -v clang)
"$clang" --target=wasm32 -msimd128 -mbulk-memory -O3 -nostdlib -ffreestanding \
  -Wall -Wextra -Werror -c "$here/argon2id.c" -o "$out/argon2id.o"
# 64 KiB of stack; the blocks go above it, and the caller grows the memory to hold them.
wasm-ld --no-entry --strip-all -z stack-size=65536 --initial-memory=131072 \
  --max-memory=4294967296 "$out/argon2id.o" -o "$out/argon2-simd.wasm"
echo "$out/argon2-simd.wasm"
