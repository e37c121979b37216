#!/usr/bin/env bash
# Sets up and builds DOVRO, then starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
echo "The page is built into build/page/. The desktop window comes with the native shell."
