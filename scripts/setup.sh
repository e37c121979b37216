#!/usr/bin/env bash
# Installs everything DOVRO needs on Debian 12 (as root, or with sudo available), then builds it.
#   scripts/setup.sh          packages for building and running
#   scripts/setup.sh --test   also the packages the test suites and the benchmark command drive
#                             (browser, WebDriver, X tools, Google Benchmark)
set -euo pipefail
cd "$(dirname "$0")/.."

want_tests=0
[ "${1:-}" = "--test" ] && want_tests=1

packages=(
  g++ make cmake pkg-config ca-certificates
  libwebkit2gtk-4.1-dev libbrotli-dev libsodium-dev nlohmann-json3-dev
  # WebKit renders through Mesa when there is no GPU; only a Recommends, so name it.
  libgl1-mesa-dri
  xvfb xauth fonts-dejavu-core
)
if [ "$want_tests" = 1 ]; then
  packages+=(
    googletest libgtest-dev
    chromium webkit2gtk-driver xdotool xclip x11-utils imagemagick
    clang libclang-rt-14-dev clang-tidy
    libbenchmark-dev
  )
fi
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing Debian packages: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

# The browser driver of the test suites needs Node.js 20 or newer (Debian 12's own nodejs is 18).
node_major=$(node -p 'process.versions.node.split(".")[0]')
if [ "$node_major" -lt 20 ]; then
  echo "setup: Node.js 20 or newer is needed (found $(node --version))" >&2
  exit 1
fi

# npm packages, pinned by package-lock.json; reinstalled only when the lock file changed.
lock_sum=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ ! -f node_modules/.dovro-lock ] || [ "$(cat node_modules/.dovro-lock)" != "$lock_sum" ]; then
  echo "setup: installing npm packages"
  npm ci --no-audit --no-fund --loglevel=error
  echo "$lock_sum" > node_modules/.dovro-lock
fi

node tools/page/build.mjs build/page

if [ -f src/main.cc ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DDOVRO_PAGE_DIR="$PWD/build/page" >/dev/null
  cmake --build build/release --parallel "$(nproc)"
fi
