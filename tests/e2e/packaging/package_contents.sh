#!/usr/bin/env bash
# Makes the Debian package from the build and lists it: the three program files, the
# command's link, the menu entry, the icon and the metainfo must be in it, and its
# dependencies must name the Qt and ffmpeg libraries the programs and the encoder use.
# Usage: package_contents.sh <cpack> <build folder>
set -euo pipefail

cpack=$1
build=$(realpath "$2")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
packages=("$out"/reelpress_*.deb)
((${#packages[@]} == 1)) && [[ -f ${packages[0]} ]] || fail "no single package in $out"
deb=${packages[0]}

listing=$(dpkg-deb -c "$deb")
printf '%s\n' "$listing"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"

for path in ./usr/lib/reelpress/reelpress ./usr/lib/reelpress/kodex \
    ./usr/lib/reelpress/mp22.dll ./usr/share/applications/org.example.reelpress.desktop \
    ./usr/share/metainfo/org.example.reelpress.metainfo.xml \
    ./usr/share/icons/hicolor/64x64/apps/org.example.reelpress.png; do
    grep -q " ${path//./\\.}\$" <<<"$listing" || fail "$path is not in the package"
done
grep -q ' \./usr/bin/reelpress -> \.\./lib/reelpress/reelpress$' <<<"$listing" ||
    fail "./usr/bin/reelpress is not the link to the window"
for library in libqt6widgets6 libqt6network6 libavcodec libavformat qt6-qpa-plugins; do
    [[ $depends == *"$library"* ]] || fail "the package does not depend on $library"
done
