#!/usr/bin/env bash
# Configures the build tree build/TREE for what it is for and builds only the named targets; the
# test command and the long fuzzing runs share it, so neither rebuilds the other's tree.
#   scripts/build-tree.sh TREE TARGET...
# TREE is release (setup's own tree: the app, the automation build and the CLI), native-tests
# (unit tests with sanitizers), unit (the same without), tsan or fuzz (clang). Warnings are errors
# in every tree but the release one.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$#" -ge 2 ] || { echo "usage: scripts/build-tree.sh TREE TARGET..." >&2; exit 2; }
tree=$1
shift
jobs=2  # the CI machine has two cores
compiler=()
options=(-DDOVRO_WERROR=ON -DDOVRO_PAGE_DIR="$PWD/build/page")
case "$tree" in
  release) exec cmake --build build/release --parallel "$jobs" --target "$@" ;;
  native-tests) options+=(-DCMAKE_BUILD_TYPE=Debug -DDOVRO_TESTS=ON -DDOVRO_SANITIZE=ON) ;;
  unit) options+=(-DCMAKE_BUILD_TYPE=Debug -DDOVRO_TESTS=ON) ;;
  tsan) compiler=(CC=clang CXX=clang++); options+=(-DDOVRO_TESTS=ON -DDOVRO_TSAN=ON) ;;
  fuzz)
    compiler=(CC=clang CXX=clang++)
    options+=(-DDOVRO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  *) echo "build-tree: unknown tree: $tree" >&2; exit 2 ;;
esac
env "${compiler[@]}" cmake -S . -B "build/$tree" "${options[@]}" >/dev/null
cmake --build "build/$tree" --parallel "$jobs" --target "$@"
