#!/usr/bin/env bash
# Sets up everything (packages, npm modules, builds) and runs the test suites. Every requested suite
# runs even when an earlier one fails; a summary line per suite and a last line "N passed, N failed"
# (counting suites) follow, and the exit status is non-zero when any suite failed.
#
# A new suite is one case arm in run_suite plus its name in all_suites.
all_suites=(engine browser page single hostbridge native commands window cli jslint package tidy)

usage() {
  cat <<EOF
usage: scripts/test.sh [SUITE...]
  scripts/test.sh            every suite: ${all_suites[*]}
  scripts/test.sh engine     only the named suites, after the same setup (scripts/setup.sh --test)
EOF
}

suites=()
for arg in "$@"; do
  case "$arg" in
    -h | --help) usage; exit 0 ;;
    *)
      if [[ " ${all_suites[*]} " != *" $arg "* ]]; then
        echo "test: unknown suite: $arg" >&2
        usage >&2
        exit 2
      fi
      suites+=("$arg") ;;
  esac
done
[ "${#suites[@]}" -eq 0 ] && suites=("${all_suites[@]}")

set -uo pipefail
cd "$(dirname "$0")/.."

if ! scripts/setup.sh --test; then
  echo "test: setup failed, so no suite ran"
  echo "0 passed, ${#suites[@]} failed"
  exit 1
fi

# Nothing here needs D-Bus; an autolaunched session bus can stall WebKit for minutes.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent NO_AT_BRIDGE=1
# Without a bus, GTK's file chooser cannot reach dconf for its settings; keep them in memory.
export GSETTINGS_BACKEND=memory

jobs=2  # the CI machine has two cores

# Runs one suite; any failing command fails it (run_suite runs in a subshell under set -e).
run_suite() {
  case "$1" in
    engine)  node --test tests/engine/*.test.mjs ;;
    browser) node --test tests/browser/*.test.mjs ;;
    page)    node --test tests/page/*.test.mjs ;;
    single)
      # dovro.html from disk in Chromium and Firefox ESR; vaults cross with dovro-cli.
      cmake --build build/release --parallel "$jobs" --target dovro-cli
      node --test tests/single/*.test.mjs ;;
    hostbridge) node --test tests/hostbridge/*.test.mjs ;;
    native)
      # Unit tests of the native shell, built apart from the release build: sanitizers on,
      # warnings as errors.
      cmake -S . -B build/native-tests -DCMAKE_BUILD_TYPE=Debug -DDOVRO_TESTS=ON \
        -DDOVRO_SANITIZE=ON -DDOVRO_WERROR=ON -DDOVRO_PAGE_DIR="$PWD/build/page" >/dev/null
      cmake --build build/native-tests --parallel "$jobs"
      ctest --test-dir build/native-tests --output-on-failure --parallel "$jobs" ;;
    commands)
      # The worker pool, the one-shot channel and the commands that cross threads, under TSan.
      CC=clang CXX=clang++ cmake -S . -B build/tsan -DDOVRO_TESTS=ON -DDOVRO_TSAN=ON \
        -DDOVRO_WERROR=ON -DDOVRO_PAGE_DIR="$PWD/build/page" >/dev/null
      cmake --build build/tsan --parallel "$jobs" --target dovro_core_tests
      TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/native/dovro_core_tests \
        --gtest_filter='Oneshot.*:WorkerPool.*:CommandsTest.*:BridgeTest.*'
      # Bounded fuzzing of the bridge's body parsing and of the UTF-8 decoder.
      CC=clang CXX=clang++ cmake -S . -B build/fuzz -DDOVRO_FUZZ=ON -DDOVRO_WERROR=ON \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOVRO_PAGE_DIR="$PWD/build/page" >/dev/null
      cmake --build build/fuzz --parallel "$jobs" --target fuzz_args fuzz_utf8
      for target in args utf8; do
        corpus=$(mktemp -d)
        build/fuzz/tests/fuzz/fuzz_$target -max_total_time=20 -max_len=4096 -print_final_stats=0 \
          "$corpus" tests/fuzz/seeds/$target 2>&1 | tail -n 2
        rm -rf "$corpus"
      done ;;
    window)
      # The real window under Xvfb, driven by WebKitWebDriver; needs the automation build.
      cmake --build build/release --parallel "$jobs" --target dovro_automation
      DOVRO_AUTOMATION_BINARY="$PWD/build/release/src/dovro_automation" \
        node --test tests/window/*.test.mjs ;;
    cli)
      # dovro-cli against the frozen vectors and the engine, then a bounded fuzz of its vault
      # reader whose corpus verdicts are compared with the engine's.
      cmake --build build/release --parallel "$jobs" --target dovro-cli
      node --test tests/cli/*.test.mjs
      CC=clang CXX=clang++ cmake -S . -B build/fuzz -DDOVRO_FUZZ=ON -DDOVRO_WERROR=ON \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOVRO_PAGE_DIR="$PWD/build/page" >/dev/null
      cmake --build build/fuzz --parallel "$jobs" --target fuzz_vault_reader
      corpus=$(mktemp -d)
      build/fuzz/tests/fuzz/fuzz_vault_reader -max_total_time=20 -max_len=4096 -print_final_stats=0 \
        -dict=tests/fuzz/vault.dict "$corpus" tests/vectors/sealed 2>&1 | tail -n 2
      node tests/cli/fuzz-verdicts.mjs "$corpus"
      rm -rf "$corpus" ;;
    jslint) npm run --silent lint ;;  # prettier and eslint on ui/, tools/, tests/, bench/
    package) tests/package/check.sh ;;  # builds the Debian package and checks it
    tidy) tools/lint/tidy.sh ;;  # clang-tidy over the C++ tree; fails on any finding
  esac
}

summary=()
passed=0
failed=0
for suite in "${suites[@]}"; do
  echo "=== suite: $suite"
  start=$SECONDS
  (set -e; run_suite "$suite")
  status=$?
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1)); result="passed  ($((SECONDS - start)) s)"
  else
    failed=$((failed + 1)); result="FAILED  (exit $status, $((SECONDS - start)) s)"
  fi
  echo "=== suite: $suite $result"
  summary+=("$(printf '%-12s %s' "$suite" "$result")")
done

echo "=== summary"
printf '%s\n' "${summary[@]}"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
