#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over the C++ sources of src/, tools/ and bench/.
# Every finding is an error (WarningsAsErrors), so the command fails when it reports one.
#   tools/lint/tidy.sh          the sources changed against the main branch (committed or not),
#                               and for a changed header the sources that include it
#   tools/lint/tidy.sh --all    every source (also what happens when there is no main branch)
set -euo pipefail
cd "$(dirname "$0")/../.."
all=0
case "${1:-}" in
  --all) all=1 ;;
  "") ;;
  *) echo "usage: tools/lint/tidy.sh [--all]" >&2; exit 2 ;;
esac
base=
[ "$all" = 1 ] || base=$(git merge-base HEAD main 2>/dev/null) || true
[ -n "$base" ] || all=1

files=()
if [ "$all" = 0 ]; then
  changed=$( (git diff --name-only --diff-filter=d "$base" -- src tools bench
    git ls-files --others --exclude-standard -- src tools bench) | sort -u)
  sources=$(grep -E '\.cc$' <<<"$changed" || true)
  for header in $(grep -E '\.h(\.in)?$' <<<"$changed" || true); do
    # Includes are written from src/ (or tools/, bench/): "core/foo.h".
    included=${header#*/}
    sources+=$'\n'$(git grep -l -F "\"${included%.in}\"" -- 'src/*.cc' 'tools/*.cc' 'bench/*.cc' || true)
  done
  mapfile -t files < <(grep -E '\.cc$' <<<"$sources" | sort -u)
  if [ "${#files[@]}" -eq 0 ]; then
    echo "tidy: no C++ source changed against main (tools/lint/tidy.sh --all checks every one)"
    exit 0
  fi
  echo "tidy: ${#files[@]} sources changed against main (tools/lint/tidy.sh --all checks every one)"
fi

tools/lint/compile-db.sh
# Headers are checked only in this checkout's src/, tools/ and bench/: a clone kept under some
# other folder named src must not bring in the build tree's generated files. -quiet still prints a
# count of the suppressed system-header warnings for every file: drop those.
if [ "$all" = 1 ]; then
  pattern="^$PWD/(src|tools|bench)/.*\.cc$"
else
  pattern="^$PWD/($(printf '%s\n' "${files[@]}" | sed 's/[.+]/\\&/g' | paste -sd'|'))$"
fi
run-clang-tidy -j 2 -quiet -p build/tidy -header-filter "^$PWD/(src|tools|bench)/" "$pattern" 2>&1 |
  { grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' || true; }
