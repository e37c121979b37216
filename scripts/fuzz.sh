#!/usr/bin/env bash
# Long fuzzing runs of the native parsers, apart from the bounded runs of the test command.
#   scripts/fuzz.sh                 every target, 10 minutes each
#   scripts/fuzz.sh args 3600       one target for an hour
# Needs clang (scripts/setup.sh --test installs it). Findings land in build/fuzz/findings/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(args utf8)
[ -n "${1:-}" ] && targets=("$1")
seconds="${2:-600}"

CC=clang CXX=clang++ cmake -S . -B build/fuzz -DDOVRO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz --parallel 2 --target "${targets[@]/#/fuzz_}"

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
  echo "=== fuzz_$target for ${seconds}s"
  "build/fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=1048576 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" "$corpus" "tests/fuzz/seeds/$target"
done
