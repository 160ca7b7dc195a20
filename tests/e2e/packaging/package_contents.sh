#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package from the build and checks it as Debian's tools and a desktop do:
# both programs, their links in the search path, the engine and the tool that makes the
# stored encoder from Debian's ffmpeg (the package ships no copy of it), the manual pages,
# the copyright and changelog, the menu entry, the icons and the metainfo; each library named
# once in the dependencies; the hardened, stripped programs; lintian with no error or
# warning; and then the package installed, its image following ffmpeg, and purged.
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

dpkg-deb -I "$deb"
listing=$(dpkg-deb -c "$deb")
printf '%s\n' "$listing"
depends=$(dpkg-deb -f "$deb" Depends)

has() { grep -q " ${1//./\\.}\$" <<<"$listing"; }
for path in ./usr/lib/reelpress/reelpress ./usr/lib/reelpress/reelpress-batch \
    ./usr/lib/reelpress/kodex ./usr/lib/reelpress/make_encoder_image \
    ./usr/share/man/man1/reelpress.1.gz ./usr/share/man/man1/reelpress-batch.1.gz \
    ./usr/share/doc/reelpress/copyright ./usr/share/doc/reelpress/changelog.Debian.gz \
    ./usr/share/applications/org.example.reelpress.desktop \
    ./usr/share/metainfo/org.example.reelpress.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/org.example.reelpress.svg; do
    has "$path" || fail "$path is not in the package"
done
for size in 16 22 24 32 48 64 128 256; do
    has "./usr/share/icons/hicolor/${size}x${size}/apps/org.example.reelpress.png" ||
        fail "no ${size} pixel icon"
done
for command in reelpress reelpress-batch; do
    grep -q " \./usr/bin/$command -> \.\./lib/reelpress/$command\$" <<<"$listing" ||
        fail "./usr/bin/$command is not the link to its program"
done
! has ./usr/lib/reelpress/mp22.dll || fail "the package ships a copy of ffmpeg"
# The encoder's own libraries come with ffmpeg.
for library in libqt6widgets6 libqt6network6 libqt6dbus6 qt6-qpa-plugins ffmpeg; do
    [[ $depends == *"$library"* ]] || fail "the package does not depend on $library"
done
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
[[ -z $(sort <<<"$names" | uniq -d) ]] || fail "named twice in Depends: $(sort <<<"$names" | uniq -d)"
recommends=$(dpkg-deb -f "$deb" Recommends)
for package in xdg-utils qt6-wayland qt6-translations-l10n; do
    [[ $recommends == *"$package"* ]] || fail "$package is not recommended"
done

# What the package holds, unpacked: text that is what it says, programs as Debian builds them.
root=$out/root
dpkg-deb -x "$deb" "$root"
doc=$root/usr/share/doc/reelpress
[[ $(head -n1 "$doc/copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "the copyright is not in the machine-readable format"
grep -A2 '^Files: \*$' "$doc/copyright" | grep -qx 'License: GPL-3+' ||
    fail "the copyright does not license the package under the GPL, version 3 or later"
! grep -q 'LicenseRef' "$doc/copyright" || fail "the copyright names a licence of its own"
[[ $(zcat "$doc/changelog.Debian.gz") == "reelpress ($(dpkg-deb -f "$deb" Version))"* ]] ||
    fail "the changelog does not start with this version"
# Each tool's whole output is read first: grep -q would end a pipe early.
for command in reelpress reelpress-batch; do
    page=$(zcat "$root/usr/share/man/man1/$command.1.gz")
    grep -q "^\.TH \"\?${command^^}\"\? \"\?1" <<<"$page" || fail "$command.1 is no manual page of section 1"
    program=$root/usr/lib/reelpress/$command
    kind=$(file "$program")
    [[ $kind == *", stripped"* ]] || fail "$command is not stripped: $kind"
    grep -q 'BIND_NOW' <<<"$(readelf -d "$program")" || fail "$command binds lazily"
    grep -q GNU_RELRO <<<"$(readelf -lW "$program")" || fail "$command has no RELRO"
    grep -q 'DYN ' <<<"$(readelf -h "$program")" || fail "$command is not position-independent"
    symbols=$(readelf -W --dyn-syms "$program")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$command has no stack protector"
    grep -q '_chk@' <<<"$symbols" || fail "$command is not fortified"
done

# help2man keeps an item whose text goes on in the next line together.
batch_page=$(zcat "$root/usr/share/man/man1/reelpress-batch.1.gz")
grep -A2 '^128+N$' <<<"$batch_page" | grep -q '^131 SIGQUIT' ||
    fail "reelpress-batch.1 splits the 128+N exit status"

lintian_out=$(lintian --fail-on none "$deb" 2>&1)
echo "lintian:"
printf '%s\n' "$lintian_out"
! grep -q '^[EW]: ' <<<"$lintian_out" || fail "lintian reported errors or warnings"

"$(dirname "$0")/package_install.sh" "$deb"
