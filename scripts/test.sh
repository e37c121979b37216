#!/usr/bin/env bash
# Sets up everything (packages, npm modules, builds) and runs the test suites. Every requested suite
# runs even when an earlier one fails; a summary line per suite (with its build and run seconds), the
# failures of each failed suite summed up (test, place, first line of what failed; each suite's whole
# output is in build/logs/suite-SUITE.log) and a last line "N passed, N failed" (counting suites)
# follow, and the exit status is non-zero when any suite failed.
#
# A new suite is one case arm in run_suite plus its name in all_suites.
all_suites=(engine browser page single paper site hostbridge native commands window a11y cli jslint tools package tidy)
# The inner loop: no sanitizers, no fuzzing, the page in one browser.
quick_suites=(engine page native cli)

usage() {
  cat <<EOF
usage: scripts/test.sh [--quick] [--tidy-all] [SUITE...]
  scripts/test.sh            every suite: ${all_suites[*]}
  scripts/test.sh engine     only the named suites, after the same setup (scripts/setup.sh --test)
  --quick                    the inner loop: ${quick_suites[*]} (or the named suites), with the
                             native unit tests built without sanitizers (build/unit), the page in
                             one browser and the CLI's tests without the fuzzing
  --tidy-all                 tidy checks the whole C++ tree; without it (and unless CI is set in
                             the environment) only the files changed against the main branch;
                             beside other suites, tidy runs in the background once their builds
                             are done (its output: build/logs/tidy.log, shown in its place)
EOF
}

suites=()
quick=0
tidy_all=0
[ -n "${CI:-}" ] && tidy_all=1
for arg in "$@"; do
  case "$arg" in
    -h | --help) usage; exit 0 ;;
    --quick) quick=1 ;;
    --tidy-all) tidy_all=1 ;;
    *)
      if [[ " ${all_suites[*]} " != *" $arg "* ]]; then
        echo "test: unknown suite or option: $arg" >&2
        usage >&2
        exit 2
      fi
      suites+=("$arg") ;;
  esac
done
if [ "${#suites[@]}" -eq 0 ]; then
  if [ "$quick" = 1 ]; then suites=("${quick_suites[@]}"); else suites=("${all_suites[@]}"); fi
fi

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
# Read by suites that can narrow themselves for the inner loop (one browser, say).
export DOVRO_QUICK=$quick

jobs=2  # the CI machine has two cores (build-tree.sh builds with as many jobs)
state=$(mktemp -d)  # build times of the running suite, the pre-build's locks
mkdir -p build/logs

# CPU seconds (user and system) used so far by the finished children of the shell with process id
# $1. Each suite runs in a subshell that reads its own on the way out, so the figure is the suite's
# alone (not the background pre-build's, whenever that ends). Against its wall seconds it shows
# whether a suite keeps the cores busy or mostly waits.
ticks=$(getconf CLK_TCK)
cpu_seconds() { awk -v t="$ticks" '{ print int(($16 + $17) / t + 0.5) }' "/proc/$1/stat"; }

# The suites' build trees: scripts/build-tree.sh TREE TARGET... (the long fuzzing runs use it too).
# One build at a time in a tree. Trees only read the built page folder, so a suite's own build of
# an up-to-date tree (a second) need not wait for the pre-build's work on another tree.
build_tree() { flock "$state/tree-$1.lock" scripts/build-tree.sh "$@"; }

# What each suite builds, as "TREE TARGET..." lines; the pre-build reads it too.
suite_builds() {
  case "$1" in
    native) if [ "$quick" = 1 ]; then echo "unit dovro_unit_tests"; else echo "native-tests dovro_unit_tests"; fi ;;
    commands) echo "tsan dovro_thread_tests"; echo "fuzz fuzz_args fuzz_utf8" ;;
    window) echo "release dovro_automation" ;;
    a11y) echo "release dovro" ;;
    cli) echo "release dovro-cli"; [ "$quick" = 1 ] || echo "fuzz fuzz_vault_reader" ;;
    single) echo "release dovro-cli" ;;
    site) echo "release dovro-cli" ;;
  esac
}

# clang-tidy over the C++ files changed against main, or all of them; fails on any finding.
run_tidy() {
  if [ "$tidy_all" = 1 ]; then tools/lint/tidy.sh --all; else tools/lint/tidy.sh; fi
}

# A suite's build step: waits until the background pre-build is done with this suite's trees, then
# builds (an up-to-date tree costs a second) and counts the time as the suite's build time.
build() {
  local start=$SECONDS
  wait_for_prebuild "$state/suite-$suite.lock"
  build_tree "$@"
  local status=$?
  echo $((SECONDS - start)) >>"$state/build-seconds"
  return "$status"
}

# Waits on one of the pre-build's locks. A suite that waits makes the pre-build the one thing the run
# waits for, so from then on it goes at normal priority: at low priority beside a busy machine it
# would hardly run. (Raising a priority needs root or a nice limit; otherwise it stays low.)
wait_for_prebuild() {
  flock -n "$1" true && return
  renice -n 0 -g "$prebuild_pid" >/dev/null 2>&1
  flock "$1" true
}

# Builds what every suite needs in the background, at low priority, while the first suites run:
# the node and window suites leave the cores idle much of the time. It goes suite by suite in the
# order they run, so a suite waits only for its own targets, never for a later suite's; each
# suite's lock is held from the start until its targets are built, and each tree's lock keeps a
# suite's own build apart from the pre-build's in the same tree. Then, when tidy is among several
# suites, the whole clang-tidy pass (CPU-bound, needing no other build) runs in the same background
# chain, after the builds and beside the suites that mostly wait; its output goes to
# build/logs/tidy.log, its exit status to $state/tidy.status, and the tidy suite reports it in its
# place in the summary. Build output goes to build/logs/prebuild-SUITE.log; a failure there is
# seen again, in place, by the suite's own build.
prebuild() {
  local order=() suite line
  for suite in "${suites[@]}"; do
    [ -n "$(suite_builds "$suite")" ] && order+=("$suite")
  done
  [ "${#suites[@]}" -gt 1 ] || return 0
  [[ " ${suites[*]} " == *" tidy "* ]] && tidy_background=1
  [ "${#order[@]}" -gt 0 ] || [ "$tidy_background" = 1 ] || return 0
  mkfifo "$state/locked"
  set -m  # its own process group, so that the exit can stop it with every build it started
  (
    renice -n 10 -p "$BASHPID" >/dev/null
    fds=()
    if [ "$tidy_background" = 1 ]; then
      exec {tidy_fd}>"$state/tidy.lock"
      flock "$tidy_fd"
    fi
    for suite in "${order[@]}"; do
      exec {fd}>"$state/suite-$suite.lock"
      flock "$fd"
      fds+=("$fd")
    done
    echo locked >"$state/locked"
    for i in "${!order[@]}"; do
      suite=${order[$i]}
      while read -r line; do
        # shellcheck disable=SC2086 # the targets are separate words
        build_tree $line
      done < <(suite_builds "$suite") >"build/logs/prebuild-$suite.log" 2>&1
      fd=${fds[$i]}
      exec {fd}>&-
    done
    if [ "$tidy_background" = 1 ]; then
      # Back to low priority beside the suites, even if a wait for a build raised it.
      renice -n 10 -p "$BASHPID" >/dev/null
      me=$BASHPID status=0 began=$SECONDS
      cpu_began=$(cpu_seconds "$me")
      run_tidy >build/logs/tidy.log 2>&1 || status=$?
      echo "$status $((SECONDS - began)) $(($(cpu_seconds "$me") - cpu_began))" \
        >"$state/tidy.status"
    fi
  ) &
  prebuild_pid=$!
  set +m
  read -r _ <"$state/locked"
}
tidy_background=0
prebuild_pid=
trap '[ -n "$prebuild_pid" ] && kill -- -"$prebuild_pid" 2>/dev/null; rm -rf "$state"' EXIT
rm -f build/logs/prebuild-*.log build/logs/tidy.log build/logs/suite-*.log
prebuild

# Runs libFuzzer target `fuzz_NAME` of the fuzz tree for `seconds` on a fresh corpus grown from
# `seeds`, with any further libFuzzer options; prints the corpus folder (the caller removes it).
fuzz() {
  local name=$1 seconds=$2 seeds=$3
  shift 3
  local corpus
  corpus=$(mktemp -d)
  if ! build/fuzz/tests/fuzz/fuzz_"$name" -max_total_time="$seconds" -max_len=4096 \
    -print_final_stats=0 "$@" "$corpus" "$seeds" 2>&1 | tail -n 2 >&2; then
    rm -rf "$corpus"
    return 1
  fi
  echo "$corpus"
}

# Runs one suite; any failing command fails it (run_suite runs in a subshell under set -e).
run_suite() {
  local line
  while read -r line; do
    # shellcheck disable=SC2086 # the targets are separate words
    build $line
  done < <(suite_builds "$1")
  case "$1" in
    engine)  node --test tests/engine/*.test.mjs ;;
    browser) node --test tests/browser/*.test.mjs ;;
    page)
      # Each file has its own server and browser and mostly waits on them: two run at once.
      node --test --test-concurrency=2 tests/page/*.test.mjs ;;
    paper)
      # The printed sheet on the real print path: browsers print to PDF, scans, OCR, text printers.
      node --test tests/paper/*.test.mjs ;;
    single)
      # dovro.html from disk: its own tests in Chromium, Firefox ESR and WebKitGTK's MiniBrowser
      # (vaults crossing with the engine and dovro-cli), two files at once as for the page, then the
      # page suite's cases against it.
      node --test --test-concurrency=2 tests/single/*.test.mjs
      DOVRO_PAGE_SINGLE_FILE=1 node --test tests/page/page.test.mjs ;;
    site)
      # build/site served over HTTP and HTTPS on the loopback address, in Chromium with two phone
      # screens and touch and in Firefox ESR, and its signed record checked by dovro-cli.
      node --test tests/site/*.test.mjs ;;
    hostbridge) node --test tests/hostbridge/*.test.mjs ;;
    native)
      # Unit tests of the native shell, apart from the release build: warnings as errors and,
      # except in the quick loop, sanitizers.
      local tree=native-tests
      [ "$quick" = 1 ] && tree=unit
      ctest --test-dir "build/$tree" --output-on-failure --parallel "$jobs" ;;
    commands)
      # The worker pool, the one-shot channel and the commands that cross threads, under TSan,
      # then bounded fuzzing of the bridge's body parsing and of the UTF-8 decoder.
      TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/native/dovro_thread_tests
      for target in args utf8; do
        corpus=$(fuzz "$target" 20 "tests/fuzz/seeds/$target")
        rm -rf "$corpus"
      done ;;
    window)
      # The real window under Xvfb, driven by WebKitWebDriver; needs the automation build. Each
      # file starts its own display, driver (on a free port) and app with its own scratch folders,
      # and every wait is for an event, so two files run at once: they mostly wait on the app.
      DOVRO_AUTOMATION_BINARY="$PWD/build/release/src/dovro_automation" \
        node --test --test-concurrency=2 tests/window/*.test.mjs ;;
    a11y)
      # The real window's accessibility tree over AT-SPI, as a screen reader reads it.
      tests/a11y/run.sh build/release/src/dovro ;;
    cli)
      # dovro-cli against the frozen vectors and the engine, then (except in the quick loop) a
      # bounded fuzz of its vault reader whose corpus verdicts are compared with the engine's.
      node --test tests/cli/*.test.mjs
      if [ "$quick" = 0 ]; then
        corpus=$(fuzz vault_reader 20 tests/vectors/sealed -dict=tests/fuzz/vault.dict)
        node tests/cli/fuzz-verdicts.mjs "$corpus"
        rm -rf "$corpus"
      fi ;;
    jslint) npm run --silent lint ;;  # prettier and eslint on ui/, tools/, tests/, bench/
    tools) node --test tests/tools/*.test.mjs ;;  # the tools this script and the builds rely on
    package) tests/package/check.sh ;;  # builds the Debian package and checks it
    tidy)
      if [ "$tidy_background" = 1 ]; then
        # Started in the background by the pre-build, which holds tidy.lock until it has ended.
        wait_for_prebuild "$state/tidy.lock"
        cat build/logs/tidy.log
        [ -f "$state/tidy.status" ] || { echo "tidy: the background run was stopped"; return 1; }
        read -r status seconds cpu <"$state/tidy.status"
        echo "tidy: ran in the background for $seconds s, cpu $cpu s"
        return "$status"
      fi
      run_tidy ;;
  esac
}

summary=()
failed_suites=()
passed=0
failed=0
for suite in "${suites[@]}"; do
  echo "=== suite: $suite"
  start=$SECONDS
  rm -f "$state/build-seconds"
  rm -f "$state/suite-cpu"
  (trap 'cpu_seconds "$BASHPID" >"$state/suite-cpu"' EXIT; set -e; run_suite "$suite") 2>&1 |
    tee "build/logs/suite-$suite.log"
  status=${PIPESTATUS[0]}
  built=0
  if [ -f "$state/build-seconds" ]; then
    while read -r n; do built=$((built + n)); done <"$state/build-seconds"
  fi
  times="$((SECONDS - start)) s: build $built s, run $((SECONDS - start - built)) s"
  times+=", cpu $(cat "$state/suite-cpu" 2>/dev/null || echo '?') s"
  if [ "$suite" = tidy ] && [ "$tidy_background" = 1 ] && [ -f "$state/tidy.status" ]; then
    read -r _ seconds cpu <"$state/tidy.status"
    times+="; in the background $seconds s, cpu $cpu s"
  fi
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1)); result="passed  ($times)"
  else
    failed=$((failed + 1)); result="FAILED  (exit $status, $times)"
    failed_suites+=("$suite")
  fi
  echo "=== suite: $suite $result"
  summary+=("$(printf '%-12s %s' "$suite" "$result")")
done

echo "=== summary"
printf '%s\n' "${summary[@]}"
if [ "${#failed_suites[@]}" -gt 0 ]; then
  # Read back from each failed suite's log, so the faults need not be found in the stream above.
  echo "=== failures (each suite's whole output: build/logs/suite-SUITE.log)"
  for suite in "${failed_suites[@]}"; do
    node tools/test/failures.mjs "$suite" "build/logs/suite-$suite.log" ||
      echo "$suite: see build/logs/suite-$suite.log"
  done
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
