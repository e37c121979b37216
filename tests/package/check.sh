#!/usr/bin/env bash
# Builds the Debian package from the install rules and checks it the way a user's system would
# meet it: its metadata and file list, lintian's verdict, the hardening of both programs, the
# desktop entry, the vault's file type and the AppStream data validated, the icons real PNGs at
# their sizes, and the installed program run from a scratch root (it must answer --version and
# --help without a display, refuse an unknown option with status 2, and say that it has no
# display with status 1). Last, the same sources are built again in another folder, from another
# working folder and under another umask, and the two packages must be the same bytes.
#   tests/package/check.sh [build dir]     default: build/release, the build scripts/setup.sh made
# The package is build/package/dovro_VERSION_ARCH.deb; its SHA-256 is the last line's.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
page_dir=${DOVRO_PAGE_DIR:-$PWD/build/page}
out=build/package

fail() { echo "package: $*" >&2; exit 1; }

# The release build is made for /usr already; configuring it again changes nothing else, so only
# what is missing is built: the package costs no second build of the app.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DDOVRO_PAGE_DIR="$page_dir" >/dev/null
cmake --build "$build" --parallel 2
# pack BUILD OUT: the package of one build tree. cpack writes the archive's members with the modes
# the umask gives, so it runs under Debian's usual one; every time in it is SOURCE_DATE_EPOCH's
# (packaging/CMakeLists.txt).
pack() {
  rm -rf "$2"
  mkdir -p "$2"
  (umask 022 && cpack -G DEB --config "$1/CPackConfig.cmake" -B "$(realpath "$2")" >/dev/null)
}
pack "$build" "$out"
deb=$(ls "$out"/dovro_*.deb)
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
[[ ", $depends," == *", libgl1-mesa-dri,"* ]] || fail "Depends lacks libgl1-mesa-dri: $depends"
[ -n "$(field Description)" ] || fail "no Description"
grep -q '^ Maintainer: ' <<<"$info" || fail "no Maintainer"

# Contents: exactly where a desktop looks for each file.
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
expect=(
  ./usr/bin/dovro
  ./usr/share/applications/app.halvane.dovro.desktop
  ./usr/share/metainfo/app.halvane.dovro.metainfo.xml
  ./usr/share/mime/packages/app.halvane.dovro.xml
  ./usr/share/man/man1/dovro.1.gz
  ./usr/share/doc/dovro/copyright
  ./usr/share/doc/dovro/changelog.gz
  ./usr/share/doc/dovro/LICENSE
  ./usr/share/doc/dovro/THIRD_PARTY_LICENSES.md
  ./usr/share/doc/dovro/FORMAT.md
  ./usr/share/doc/dovro/GLOSSARY.md
  ./usr/bin/dovro-cli
  ./usr/share/man/man1/dovro-cli.1.gz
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

# Every library the programs link, by the package this release ships it in (libgtk-3-0 on Debian 12,
# libgtk-3-0t64 on Debian 13): the dependencies were read from the binaries.
for program in dovro dovro-cli; do
  while read -r lib; do
    path=$(ldd "$root/usr/bin/$program" | awk -v lib="$lib" '$1 == lib && $2 == "=>" { print $3 }')
    [ -n "$path" ] || fail "$program needs $lib, which is not installed here"
    owner=
    for candidate in "$path" "$(realpath "$path")" "/usr${path#/usr}" "${path#/usr}"; do
      owner=$(dpkg-query -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1) && [ -n "$owner" ] && break
    done
    [ -n "$owner" ] || fail "no package owns $path ($lib, linked by $program)"
    [[ ", $depends," == *", $owner ("* || ", $depends," == *", $owner,"* ]] ||
      fail "Depends lacks $owner (for $lib): $depends"
  done < <(readelf -d "$root/usr/bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
done

# Debian's own checker: no error and no warning (overrides, if ever needed, say why).
lintian_out=$(lintian --fail-on error,warning --display-level '>=warning' "$deb" 2>&1) ||
  fail "lintian: $lintian_out"
# Both programs built with the distribution's hardening: PIE, stack protector, fortified libc
# calls, read-only relocations bound at start. Control-flow marking is left out of the verdict:
# Debian 12's C start-up files carry none, so no program linked there can have it (its own
# programs in /usr/bin fail that check alike), although the code is built with it. Branch
# protection is an AArch64 feature, which Debian 13's hardening-check asks for on every
# architecture: elsewhere it is left out too.
unchecked=(--nocfprotection)
if [ "$(dpkg --print-architecture)" != arm64 ] &&
  grep -q nobranchprotection "$(command -v hardening-check)"; then
  unchecked+=(--nobranchprotection)
fi
for program in dovro dovro-cli; do
  verdict=$(hardening-check "${unchecked[@]}" "$root/usr/bin/$program" 2>&1) ||
    fail "hardening-check: $verdict"
done

# The desktop entry opens a vault handed over by a file manager.
entry="$root/usr/share/applications/app.halvane.dovro.desktop"
desktop-file-validate "$entry"
grep -qx 'Exec=dovro %f' "$entry" || fail "desktop entry: $(grep '^Exec=' "$entry")"
grep -qx 'MimeType=application/x-dovro-vault;' "$entry" || fail "desktop entry has no vault MimeType"
grep -q '<mediatype>application/x-dovro-vault</mediatype>' \
  "$root/usr/share/metainfo/app.halvane.dovro.metainfo.xml" || fail "metainfo lists no vault type"
# The vault's file type, compiled as the system would compile it: known by its name ending, and by
# its content when the name has no ending that says otherwise (a vault saved from a mail, say).
mime_xml="$root/usr/share/mime/packages/app.halvane.dovro.xml"
xmllint --noout "$mime_xml"
mkdir -p "$root/xdg/mime/packages"
cp "$mime_xml" "$root/xdg/mime/packages/"
XDG_DATA_HOME="$root/xdg" update-mime-database "$root/xdg/mime" 2>&1 | { ! grep .; } || fail "update-mime-database complained"
grep -q '^[0-9]*:application/x-dovro-vault:\*\.vault\.json$' "$root/xdg/mime/globs2" ||
  fail "no *.vault.json glob: $(cat "$root/xdg/mime/globs2")"
grep -qa 'VASKEL-VAULT-V' "$root/xdg/mime/magic" || fail "no magic match on the vault's schema"
grep -qx 'application/x-dovro-vault' "$root/xdg/mime/types" || fail "type not registered"
if command -v gio >/dev/null; then
  printf '{\n  "schema": "VASKEL-VAULT-V2",\n  "version": 2\n}' >"$root/vault-from-a-mail"
  printf '{}' >"$root/box.vault.json"
  for file in vault-from-a-mail box.vault.json; do
    kind=$(XDG_DATA_HOME="$root/xdg" XDG_DATA_DIRS=/usr/share gio info -a standard::content-type \
      "$root/$file" | sed -n 's/^ *standard::content-type: //p')
    [ "$kind" = application/x-dovro-vault ] || fail "$file is seen as $kind"
  done
fi
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/app.halvane.dovro.metainfo.xml"
grep -q "release version=\"$version\"" "$root/usr/share/metainfo/app.halvane.dovro.metainfo.xml" ||
  fail "metainfo does not name version $version"
for size in 16 24 32 48 64 128 256 512; do
  kind=$(file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/app.halvane.dovro.png")
  [[ "$kind" == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] || fail "icon $size: $kind"
done
(cd "$root/usr/share/dovro" && sha256sum --quiet --check dovro.html.sha256) ||
  fail "the installed dovro.html does not match its sum"
for page in dovro dovro-cli; do
  warnings=$(zcat "$root/usr/share/man/man1/$page.1.gz" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "man page $page: $warnings"
done
zcat "$root/usr/share/man/man1/dovro.1.gz" | head -n 1 | grep -q "\"DOVRO $version\"" ||
  fail "man page does not name version $version"
zcat "$root/usr/share/man/man1/dovro-cli.1.gz" | grep -q '/usr/share/doc/dovro/FORMAT.md' ||
  fail "dovro-cli(1) does not point at the installed FORMAT.md"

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
set +e
err=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" 2>&1 >/dev/null)
status=$?
set -e
[ "$status" = 1 ] || fail "without a display dovro exited with $status"
[ "$err" = "dovro: cannot open the display (none is named by DISPLAY): is a graphical session running?" ] ||
  fail "without a display dovro said: $err"

# Reproducible: the same commit built again, in a folder of another name and length, from another
# working folder, under umask 002 (group-writable files), must give the same package.
again=$(mktemp -d)
trap 'rm -rf "$root" "$again"' EXIT
(
  umask 002
  cd "$again"
  node --no-warnings "$OLDPWD/tools/page/build.mjs" page >/dev/null
  cmake -S "$OLDPWD" -B "$again/second-build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DDOVRO_PAGE_DIR="$again/page" >/dev/null
  cmake --build "$again/second-build" --parallel 2 >/dev/null
) || fail "the second build failed"
pack "$again/second-build" "$again/out"
sum=$(sha256sum "$deb" | cut -d' ' -f1)
sum_again=$(sha256sum "$again"/out/dovro_*.deb | cut -d' ' -f1)
if [ "$sum" != "$sum_again" ]; then
  command -v diffoscope >/dev/null && diffoscope "$deb" "$again"/out/dovro_*.deb | head -n 60 >&2
  fail "two builds of one commit differ: $sum in $build, $sum_again in another folder"
fi
echo "package: $(basename "$deb") ok ($(du -k "$deb" | cut -f1) KiB; Depends: $depends)"
echo "package: built twice, the same bytes (files dated $(dpkg-deb -c "$deb" | awk 'NR == 1 { print $4, $5 }')): SHA-256 $sum"
