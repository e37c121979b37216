#!/usr/bin/env bash
# Measures DOVRO on this machine and prints a table of figures beside their targets.
# Not a test: it never fails on a missed target, and neither scripts/test.sh nor CI runs it.
#   scripts/bench.sh                   defaults take a few minutes
#   scripts/bench.sh --help            run counts and other options
set -euo pipefail
cd "$(dirname "$0")/.."

# Help comes at once, before any setup or build.
for arg in "$@"; do
  case "$arg" in
    -h | --help)
      if command -v node >/dev/null 2>&1; then
        exec node bench/run.mjs --help
      fi
      echo "usage: scripts/bench.sh [options]  (Node.js is not installed yet, so the option list" \
        "cannot be shown: run scripts/setup.sh --test first)"
      exit 0 ;;
  esac
done

scripts/setup.sh --test >&2

# Everything that is timed, built at release optimisation: the app, its automation build, the
# native benchmarks, the X watcher for start-up, and the command-line tool.
cmake --build build/release --parallel 2 \
  --target dovro dovro_automation dovro_bench dovro_bench_ready_watch dovro-cli >&2

# Nothing here needs D-Bus; an autolaunched session bus can stall WebKit for minutes.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent NO_AT_BRIDGE=1
exec node bench/run.mjs "$@"
