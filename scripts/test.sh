#!/usr/bin/env bash
# Sets up everything (packages, npm modules, builds) and runs every test suite.
#   scripts/test.sh            all suites
#   scripts/test.sh engine     one suite: engine | browser | page | hostbridge | native | window
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test

# Nothing here needs D-Bus; an autolaunched session bus can stall WebKit for minutes.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent NO_AT_BRIDGE=1

suites=("$@")
[ "${#suites[@]}" -eq 0 ] && suites=(engine browser page hostbridge native window)

for suite in "${suites[@]}"; do
  echo "=== suite: $suite"
  case "$suite" in
    engine)  node --test tests/engine/ ;;
    browser) node --test tests/browser/ ;;
    page)    node --test tests/page/ ;;
    hostbridge) node --test tests/hostbridge/ ;;
    native)
      # Unit tests of the native shell, built apart from the release build: sanitizers on,
      # warnings as errors.
      cmake -S . -B build/native-tests -DCMAKE_BUILD_TYPE=Debug -DDOVRO_TESTS=ON \
        -DDOVRO_SANITIZE=ON -DDOVRO_WERROR=ON -DDOVRO_PAGE_DIR="$PWD/build/page" >/dev/null
      cmake --build build/native-tests --parallel 2
      ctest --test-dir build/native-tests --output-on-failure --parallel 2 ;;
    window)
      # The real window under Xvfb, driven by WebKitWebDriver; needs the automation build.
      cmake --build build/release --parallel 2 --target dovro_automation
      DOVRO_AUTOMATION_BINARY="$PWD/build/release/src/dovro_automation" node --test tests/window/ ;;
    *) echo "unknown suite: $suite" >&2; exit 2 ;;
  esac
done
