#!/usr/bin/env bash
# Builds the Debian package from the install rules and checks it the way a user's system would
# meet it: its metadata and file list, the desktop entry and AppStream data validated, the icons
# real PNGs at their sizes, and the installed program run from a scratch root (it must answer
# --version and --help without a display, and refuse an unknown option with status 2).
#   tests/package/check.sh [build dir]     default: build/package
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/package}
page_dir=${DOVRO_PAGE_DIR:-$PWD/build/page}

fail() { echo "package: $*" >&2; exit 1; }

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DDOVRO_PAGE_DIR="$page_dir" >/dev/null
cmake --build "$build" --parallel 2
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/dovro_*.deb)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
[ "$(basename "$deb")" = "dovro_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "unexpected package file $deb"

# Metadata: the computed library dependencies, plus the one that cannot be computed.
info=$(dpkg-deb -I "$deb")
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = dovro ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version), wanted $version"
depends=$(field Depends)
for lib in 'libwebkit2gtk-4.1-0 (>=' 'libgtk-3-0 (>=' 'libsodium23 (>=' 'libbrotli1 (>=' \
  'libgl1-mesa-dri'; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
[ -n "$(field Description)" ] || fail "no Description"
grep -q '^ Maintainer: ' <<<"$info" || fail "no Maintainer"

# Contents: exactly where a desktop looks for each file.
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
expect=(
  ./usr/bin/dovro
  ./usr/share/applications/app.halvane.dovro.desktop
  ./usr/share/metainfo/app.halvane.dovro.metainfo.xml
  ./usr/share/man/man1/dovro.1
  ./usr/share/doc/dovro/LICENSE
  ./usr/share/doc/dovro/THIRD_PARTY_LICENSES.md
  ./usr/share/doc/dovro/FORMAT.md
  ./usr/bin/dovro-cli
  ./usr/share/man/man1/dovro-cli.1
  ./usr/share/dovro/dovro.html
  ./usr/share/dovro/dovro.html.sha256
)
for size in 16 24 32 48 64 128 256 512; do
  expect+=("./usr/share/icons/hicolor/${size}x${size}/apps/app.halvane.dovro.png")
done
for path in "${expect[@]}"; do
  grep -qxF "$path" <<<"$contents" || fail "missing $path"
done
! grep -q 'automation\|/include/\|\.a$' <<<"$contents" || fail "test or build files packaged"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

desktop-file-validate "$root/usr/share/applications/app.halvane.dovro.desktop"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/app.halvane.dovro.metainfo.xml"
grep -q "release version=\"$version\"" "$root/usr/share/metainfo/app.halvane.dovro.metainfo.xml" ||
  fail "metainfo does not name version $version"
for size in 16 24 32 48 64 128 256 512; do
  kind=$(file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/app.halvane.dovro.png")
  [[ "$kind" == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] || fail "icon $size: $kind"
done
(cd "$root/usr/share/dovro" && sha256sum --quiet --check dovro.html.sha256) ||
  fail "the installed dovro.html does not match its sum"
warnings=$(groff -man -ww -z "$root/usr/share/man/man1/dovro.1" 2>&1)
[ -z "$warnings" ] || fail "man page: $warnings"
head -n 1 "$root/usr/share/man/man1/dovro.1" | grep -q "\"DOVRO $version\"" ||
  fail "man page does not name version $version"

# The installed program, without a display.
bin="$root/usr/bin/dovro"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --version)" = "DOVRO $version" ] ||
  fail "--version printed '$(env -u DISPLAY "$bin" --version)'"
env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --help | grep -q '^Usage: dovro ' || fail "--help"
set +e
err=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --bogus 2>&1 >/dev/null)
status=$?
set -e
[ "$status" = 2 ] || fail "--bogus exited with $status"
[[ "$err" == "dovro: unrecognized option '--bogus'"* ]] || fail "--bogus said: $err"
echo "package: $(basename "$deb") ok ($(du -k "$deb" | cut -f1) KiB; Depends: $depends)"
