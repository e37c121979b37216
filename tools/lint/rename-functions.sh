#!/usr/bin/env bash
# Renames every function and method of the C++ tree to the naming of .clang-tidy's
# readability-identifier-naming (PascalCase; members and variables keep theirs), then formats the
# touched files. Safe to re-run: names already in style are left alone. Build and test afterwards:
# a call the tool could not resolve (inside an uninstantiated template, say) shows up as a
# compile error.
set -euo pipefail
cd "$(dirname "$0")/../.."
# -fix merges the edits of all files through clang-apply-replacements (Debian: clang-tools).
command -v clang-apply-replacements >/dev/null || { echo "needs clang-apply-replacements" >&2; exit 1; }
tools/lint/compile-db.sh
run-clang-tidy -j 2 -quiet -fix -checks='-*,readability-identifier-naming' -p build/tidy \
  "^$PWD/(src|tools|bench)/.*\.cc$" >/dev/null 2>&1 || true
git ls-files -z -- 'src/*.cc' 'src/*.h' 'tools/*.cc' 'tools/*.h' 'bench/*.cc' 'bench/*.h' |
  xargs -0 clang-format -i
