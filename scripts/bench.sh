#!/usr/bin/env bash
# Measures DOVRO on this machine and prints a table of figures beside their targets.
# Not a test: it never fails on a missed target, and neither scripts/test.sh nor CI runs it.
#   scripts/bench.sh                   defaults take a few minutes
#   scripts/bench.sh --help            run counts and other options
#   scripts/bench.sh --input-limit[=N] only a file at the input limit loaded in the real window
#                                      (picked and dropped, N times each; default 3)
#   scripts/bench.sh --site-memory[=N] only the hosted page's memory on a phone: a Vault-strength
#                                      seal and the hostile maximum open (N runs each; default 1)
set -euo pipefail
cd "$(dirname "$0")/.."

input_limit=""
site_memory=""
for arg in "$@"; do
  case "$arg" in
    --input-limit) input_limit=3 ;;
    --input-limit=*) input_limit="${arg#--input-limit=}" ;;
    --site-memory) site_memory=1 ;;
    --site-memory=*) site_memory="${arg#--site-memory=}" ;;
  esac
done

# Help comes at once, before any setup or build.
for arg in "$@"; do
  case "$arg" in
    -h | --help)
      if command -v node >/dev/null 2>&1; then
        node bench/run.mjs --help
        echo "  --input-limit[=N]      only this: a file at the input limit picked and dropped in the"
        echo "                         real window, N times each (default 3): frame gaps and load time"
        echo "  --site-memory[=N]      only this: the hosted page in Chromium with a phone's screen and in"
        echo "                         Firefox ESR, the peak memory of a Vault-strength seal and of the"
        echo "                         hostile maximum open (N runs each, default 1)"
        exit 0
      fi
      echo "usage: scripts/bench.sh [options]  (Node.js is not installed yet, so the option list" \
        "cannot be shown: run scripts/setup.sh --test first)"
      exit 0 ;;
  esac
done

scripts/setup.sh --test >&2

if [[ -n "$site_memory" ]]; then
  exec node bench/site-memory.mjs --runs="$site_memory"
fi
if [[ -n "$input_limit" ]]; then
  cmake --build build/release --parallel 2 --target dovro_automation >&2
  export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent NO_AT_BRIDGE=1
  exec node bench/input-limit.mjs --runs="$input_limit"
fi

# Everything that is timed, built at release optimisation: the app, its automation build, the
# native benchmarks, the X watcher for start-up, and the command-line tool.
cmake --build build/release --parallel 2 \
  --target dovro dovro_automation dovro_bench dovro_bench_ready_watch dovro_bench_floor dovro-cli >&2

# Nothing here needs D-Bus; an autolaunched session bus can stall WebKit for minutes.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent NO_AT_BRIDGE=1
# The Argon2id SIMD experiment joins in when clang and wasm-ld (Debian's lld, which the set-up
# leaves out: nothing else needs it) are installed; see its build script.
simd=()
if command -v wasm-ld >/dev/null 2>&1 && command -v clang-14 >/dev/null 2>&1; then
  if bench/argon2-simd/build.sh build/argon2-simd >&2 &&
    node bench/argon2-simd/check_keys.mjs build/argon2-simd/argon2-simd.wasm >&2; then
    simd=(--argon2-simd=build/argon2-simd/argon2-simd.wasm)
  else
    echo "bench: the Argon2id SIMD module did not build or derived other keys; timing without it" >&2
  fi
fi
exec node bench/run.mjs "${simd[@]}" "$@"
