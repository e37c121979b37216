#!/usr/bin/env bash
# Sets up everything (packages, npm modules, builds) and runs every test suite.
#   scripts/test.sh            all suites
#   scripts/test.sh engine     one suite: engine | browser | page | hostbridge
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test

# Nothing here needs D-Bus; an autolaunched session bus can stall WebKit for minutes.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent NO_AT_BRIDGE=1

suites=("$@")
[ "${#suites[@]}" -eq 0 ] && suites=(engine browser page hostbridge)

for suite in "${suites[@]}"; do
  echo "=== suite: $suite"
  case "$suite" in
    engine)  node --test tests/engine/ ;;
    browser) node --test tests/browser/ ;;
    page)    node --test tests/page/ ;;
    hostbridge) node --test tests/hostbridge/ ;;
    *) echo "unknown suite: $suite" >&2; exit 2 ;;
  esac
done
