#!/usr/bin/env bash
# Sets up everything (packages, npm modules, builds) and runs every test suite.
#   scripts/test.sh            all suites
#   scripts/test.sh engine     one suite: engine | browser | page | hostbridge | native | commands | window | tidy
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test

# Nothing here needs D-Bus; an autolaunched session bus can stall WebKit for minutes.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent NO_AT_BRIDGE=1
# Without a bus, GTK's file chooser cannot reach dconf for its settings; keep them in memory.
export GSETTINGS_BACKEND=memory

suites=("$@")
[ "${#suites[@]}" -eq 0 ] && suites=(engine browser page hostbridge native commands window tidy)
jobs=2  # the CI machine has two cores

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
    commands)
      # The worker pool, the one-shot channel and the commands that cross threads, under TSan.
      # (Warnings are errors in the native suite; clang's extra length warning on the generated
      # page tables would only stop this build.)
      CC=clang CXX=clang++ cmake -S . -B build/tsan -DDOVRO_TESTS=ON -DDOVRO_TSAN=ON \
        -DDOVRO_WERROR=OFF >/dev/null
      cmake --build build/tsan --parallel "$jobs" --target dovro_core_tests
      TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/native/dovro_core_tests \
        --gtest_filter='Oneshot.*:WorkerPool.*:CommandsTest.*:BridgeTest.*'
      # Bounded fuzzing of the bridge's body parsing and of the UTF-8 decoder.
      CC=clang CXX=clang++ cmake -S . -B build/fuzz -DDOVRO_FUZZ=ON \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
      cmake --build build/fuzz --parallel "$jobs" --target fuzz_args fuzz_utf8
      for target in args utf8; do
        corpus=$(mktemp -d)
        build/fuzz/tests/fuzz/fuzz_$target -max_total_time=20 -max_len=4096 -print_final_stats=0 \
          "$corpus" tests/fuzz/seeds/$target 2>&1 | tail -n 2
        rm -rf "$corpus"
      done ;;
    window)
      # The real window under Xvfb, driven by WebKitWebDriver; needs the automation build.
      cmake --build build/release --parallel 2 --target dovro_automation
      DOVRO_AUTOMATION_BINARY="$PWD/build/release/src/dovro_automation" node --test tests/window/ ;;
    tidy) tools/lint/tidy.sh ;;  # clang-tidy over the C++ tree; fails on any finding
    *) echo "unknown suite: $suite" >&2; exit 2 ;;
  esac
done
