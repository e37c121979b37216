#!/usr/bin/env bash
# Writes build/tidy/compile_commands.json for the static checks: a clang configuration that covers
# every target (app, toolkit backend, unit tests, fuzz targets, build-time tools and, when Google
# Benchmark is installed, the benchmarks). Of the build, only the sources that checked files
# include and that the build generates (the passphrase word list) are made; nothing is compiled.
set -euo pipefail
cd "$(dirname "$0")/../.."
CC=clang CXX=clang++ cmake -S . -B build/tidy -DDOVRO_TESTS=ON -DDOVRO_FUZZ=ON >/dev/null
cmake --build build/tidy --target dovro_vault_words >/dev/null
