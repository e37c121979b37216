#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over the C++ sources of src/, tools/ and bench/.
# Every finding is an error (WarningsAsErrors), so the command fails when it reports one.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/lint/compile-db.sh
# Headers are checked only in this checkout's src/, tools/ and bench/: a clone kept under some
# other folder named src must not bring in the build tree's generated files. -quiet still prints a
# count of the suppressed system-header warnings for every file: drop those.
run-clang-tidy -j 2 -quiet -p build/tidy -header-filter "^$PWD/(src|tools|bench)/" \
  "^$PWD/(src|tools|bench)/.*\.cc$" 2>&1 |
  { grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' || true; }
