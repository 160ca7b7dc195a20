#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# An installed copy in a folder its user cannot write: installs into a temporary prefix,
# starts the window through the prefix's bin/ on a private X display with a fresh home,
# with a file to check, as the menu entry starts it, closes it with Escape as a user does,
# and checks that the settings, the default output folder, the bitmap folder and the
# engine's log went to the user's folders, that the stored encoder image was found beside
# the engine, and that nothing was written into the prefix.
# Root may write any folder whatever its mode, so as root the window runs as "nobody".
# Usage: installed_copy.sh <cmake> <build folder> <ffmpeg>      (needs Xvfb and xdotool)
set -euo pipefail

cmake=$1
build=$(realpath "$2")
ffmpeg=$3
scratch=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    chmod -R u+w "$scratch"
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

prefix=$scratch/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
chmod -R a-w "$prefix"
installed=$(cd "$prefix" && find . | sort)

home=$scratch/home
mkdir -p "$home/Videos" "$scratch/runtime" "$scratch/tmp"
clip=$home/clip.flv
"$ffmpeg" -loglevel error -f lavfi -i testsrc=size=160x120:rate=15 -t 1 -c:v flv1 "$clip"
chmod 700 "$scratch/runtime"
chmod 755 "$scratch"
run_as=()
if ((EUID == 0)); then
    chown -R 65534:65534 "$home" "$scratch/runtime" "$scratch/tmp"
    run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
[[ ! -w $prefix/lib/reelpress ]] || ((EUID == 0)) || fail "the prefix is still writable"

# The server names its display once it accepts clients.
mkfifo "$scratch/displayfd"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$scratch/displayfd" 2>/dev/null &
xvfb_pid=$!
read -r -t 30 display_number <"$scratch/displayfd" || fail "Xvfb did not start"
export DISPLAY=:$display_number

timeout 120 "${run_as[@]}" env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$home" \
    XDG_RUNTIME_DIR="$scratch/runtime" TMPDIR="$scratch/tmp" QT_QPA_PLATFORM=xcb \
    "$prefix/bin/reelpress" "$clip" 2>"$scratch/stderr" &
app_pid=$!

window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Reelpress 3\.0$' | head -n1) ||
    fail "no window; the program said: $(cat "$scratch/stderr")"
[[ -x $home/Documents/mp22.dll ]] || fail "no work copy: the stored image was not found"
# The engine logs its check of the file once it has reported on it.
log=$home/.local/state/reelpress/kodex.log
for _ in $(seq 600); do
    [[ -s $log ]] && break
    sleep 0.05
done
[[ -s $log ]] || fail "no engine log in $log"
[[ ! -e $home/Documents/kodex.log ]] || fail "the engine's log went to the documents folder"
timeout 30 xdotool windowfocus --sync "$window" key Escape || fail "the window took no key"
status=0
wait "$app_pid" || status=$?
app_pid=
((status == 0)) || fail "the program ended with $status: $(cat "$scratch/stderr")"

settings=$home/.config/reelpress/option.ini
[[ -f $settings ]] || fail "no $settings"
grep -qx "Directory=$home/Videos/OutputMP4" "$settings" ||
    fail "the output folder is not the Videos one: $(cat "$settings")"
[[ -d $home/Videos/OutputMP4 ]] || fail "no output folder in Videos"
[[ -d $home/.cache/reelpress ]] || fail "no bitmap folder in the cache"
[[ ! -e $home/Documents/mp22.dll ]] || fail "the work copy was left behind"
[[ $(cd "$prefix" && find . | sort) == "$installed" ]] || fail "the prefix was written"
echo "settings: $settings; output folder: $home/Videos/OutputMP4; log: $log"
