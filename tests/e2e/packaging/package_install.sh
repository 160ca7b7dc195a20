#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The package installed, updated under and purged as dpkg does it on a Debian machine, in a
# chroot that is a copy-on-write overlay of this machine: ffmpeg, Qt and every other
# dependency are the installed packages, and nothing reaches the machine itself. Installing
# makes the stored encoder image from /usr/bin/ffmpeg; an update of ffmpeg (the installed
# package rebuilt with a changed program and installed over it, as a security update comes)
# runs the file trigger, and the image follows; purging leaves nothing of the package.
# Usage: package_install.sh <package>      (as root, with unshare and overlayfs)
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if [[ ${1-} != --inside ]]; then
    deb=$(realpath "$1")
    ((EUID == 0)) || { echo "SKIP: installing the package needs root"; exit 0; }
    unshare --mount true 2>/dev/null ||
        { echo "SKIP: no mount namespace here (unshare --mount failed)"; exit 0; }
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    # The mounts below live and end with this namespace.
    unshare --mount --propagation private -- "$(realpath "$0")" --inside "$scratch" "$deb"
    exit
fi

scratch=$2
deb=$3
root=$scratch/root
layers=$scratch/layers
mkdir -p "$root" "$layers"
mount -t tmpfs tmpfs "$layers"
mkdir "$layers/upper" "$layers/work"
mount -t overlay overlay -o "lowerdir=/,upperdir=$layers/upper,workdir=$layers/work" "$root" ||
    { echo "SKIP: no overlay of / here"; exit 0; }
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount -t tmpfs tmpfs "$root/tmp"
in_root() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
cp "$deb" "$root/tmp/reelpress.deb"
image=$root/usr/lib/reelpress/mp22.dll
ffmpeg=$root/usr/bin/ffmpeg

# The image is ffmpeg as it is now: the same size, the same bytes after the scrambled head,
# a head that differs; a file of root's that every user may read.
follows_ffmpeg() {
    [[ -f $image ]] || fail "no image $image"
    [[ $(stat -c '%s' "$image") == $(stat -c '%s' "$ffmpeg") ]] ||
        fail "the image's size is not ffmpeg's"
    cmp -s <(tail -c +10241 "$image") <(tail -c +10241 "$ffmpeg") ||
        fail "the image is not the present ffmpeg"
    ! cmp -s <(head -c 10240 "$image") <(head -c 10240 "$ffmpeg") ||
        fail "the image's head is not scrambled"
    [[ $(stat -c '%a %U %G' "$image") == "644 root root" ]] ||
        fail "the image is $(stat -c '%a %U %G' "$image")"
}
status_of() { in_root dpkg-query -W -f='${db:Status-Abbrev}' "$1"; }

echo "== dpkg -i reelpress.deb"
in_root dpkg -i /tmp/reelpress.deb 2>&1
[[ $(status_of reelpress) == "ii " ]] || fail "reelpress is $(status_of reelpress)"
follows_ffmpeg
for command in reelpress reelpress-batch; do
    said=$(in_root "$command" --version)
    [[ $said == *"License GPL-3.0-or-later"* ]] || fail "$command --version: $said"
done
echo "image made: $(stat -c '%s bytes, mode %a' "$image")"

# The installed ffmpeg, rebuilt as a later version whose program differs.
version=$(in_root dpkg-query -W -f='${Version}' ffmpeg)
update=$scratch/ffmpeg-update
mkdir -p "$update/DEBIAN"
while IFS= read -r path; do
    [[ -d $root$path && ! -L $root$path ]] && continue
    (cd "$root" && cp -a --parents "${path#/}" "$update/")
done < <(in_root dpkg-query -L ffmpeg)
printf 'changed by the package test of reelpress\n' >>"$update/usr/bin/ffmpeg"
in_root dpkg-query -W -f='Package: ${Package}
Version: ${Version}+reelpresstest1
Architecture: ${Architecture}
Maintainer: ${Maintainer}
Depends: ${Depends}
Description: ${Description}
' ffmpeg >"$update/DEBIAN/control"
dpkg-deb --root-owner-group --build "$update" "$root/tmp/ffmpeg-update.deb" >/dev/null

echo "== dpkg -i ffmpeg ($version+reelpresstest1)"
before=$(sha256sum <"$image")
in_root dpkg -i /tmp/ffmpeg-update.deb 2>&1 | tee "$scratch/update.log"
grep -q '^Processing triggers for reelpress ' "$scratch/update.log" ||
    fail "the update of ffmpeg ran no trigger of reelpress"
[[ $(status_of reelpress) == "ii " ]] || fail "after the trigger reelpress is $(status_of reelpress)"
follows_ffmpeg
[[ $(sha256sum <"$image") != "$before" ]] || fail "the image did not change"
echo "image follows the updated ffmpeg: $(stat -c '%s bytes' "$image")"

echo "== dpkg --purge reelpress"
in_root dpkg --purge reelpress 2>&1 | tee "$scratch/purge.log"
! grep -qi 'warning' "$scratch/purge.log" || fail "the purge warned"
[[ ! -e $root/usr/lib/reelpress ]] || fail "left: $(ls -A "$root/usr/lib/reelpress")"
left=()
while IFS= read -r path; do
    path=${path#.}
    [[ -z $path || $path == */ ]] && continue
    [[ -e $root$path || -L $root$path ]] && left+=("$path")
done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t)
((${#left[@]} == 0)) || fail "the purge left: ${left[*]}"
echo "purged: nothing of reelpress is left"
