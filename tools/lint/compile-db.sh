#!/usr/bin/env bash
# Writes build/tidy/compile_commands.json for the static checks: a configure-only clang build that
# covers every target (app, toolkit backend, unit tests, fuzz targets, build-time tools and, when
# Google Benchmark is installed, the benchmarks). Nothing is compiled.
set -euo pipefail
cd "$(dirname "$0")/../.."
CC=clang CXX=clang++ cmake -S . -B build/tidy -DDOVRO_TESTS=ON -DDOVRO_FUZZ=ON >/dev/null
