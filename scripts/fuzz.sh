#!/usr/bin/env bash
# Long fuzzing runs of the native parsers, apart from the bounded runs of the test command.
#   scripts/fuzz.sh                 every target, 10 minutes each
#   scripts/fuzz.sh args 3600       one target (args, utf8, vault_reader) for an hour
# Needs clang (scripts/setup.sh --test installs it). Findings land in build/fuzz/findings/<target>.
case "${1:-}" in
  -h | --help) sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
esac
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(args utf8 vault_reader)
[ -n "${1:-}" ] && targets=("$1")
seconds="${2:-600}"

scripts/build-tree.sh fuzz "${targets[@]/#/fuzz_}"

for target in "${targets[@]}"; do
  corpus="build/fuzz/corpus/$target"
  findings="build/fuzz/findings/$target"
  mkdir -p "$corpus" "$findings"
  if [ "$target" = args ]; then
    # The body that once ran the process out of memory: repeated keys nested far below the
    # arguments, a few hundred kilobytes deep (too large to keep among the committed seeds).
    node -e '
      const depth = 25000;
      process.stdout.write("{\"payload\":{\"filename\":\"a\",\"text\":\"t\",\"text\":\"u\",\"deep\":" +
        "{\"k\":1,\"k\":".repeat(depth) + "1" + "}".repeat(depth) + "}}");' > "$corpus/nested-repeats-deep"
  fi
  # The vault reader starts from the committed sealed vectors and knows the format's tokens.
  seeds="tests/fuzz/seeds/$target"
  extra=()
  if [ "$target" = vault_reader ]; then
    seeds=tests/vectors/sealed
    extra=(-dict=tests/fuzz/vault.dict)
  fi
  echo "=== fuzz_$target for ${seconds}s"
  "build/fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=1048576 -rss_limit_mb=2048 \
    "${extra[@]}" -artifact_prefix="$findings/" "$corpus" "$seeds"
done
