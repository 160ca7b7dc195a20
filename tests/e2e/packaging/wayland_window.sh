#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The real program on a Wayland desktop without X, as a session there starts it: only
# WAYLAND_DISPLAY set, no DISPLAY, no QT_QPA_PLATFORM. It opens and lists the file given on
# its command line, a second start hands its file over and ends at once, and SIGTERM closes
# it clean: exit 0, work copy and sockets gone, no engine left. (Converting there is
# tst_WaylandBatch's: weston's headless desktop has no input for a click.) With
# REEL_SCREENSHOT set, weston's screenshot of the window is saved there.
# Usage: weston-run wayland_window.sh <build folder> <ffmpeg>
set -euo pipefail
source "$(dirname "$0")/desktop_session.sh"

build=$(realpath "$1")
ffmpeg=$2
[[ -n ${WAYLAND_DISPLAY-} && -z ${DISPLAY-} ]] || fail "not on a Wayland desktop without X"
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime TMPDIR=$scratch/tmp
unset QT_QPA_PLATFORM XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME
mkdir -p "$HOME/Documents" "$XDG_RUNTIME_DIR" "$TMPDIR" "$scratch/media"
chmod 700 "$XDG_RUNTIME_DIR"
program=$(portable_copy "$build")
make_clip "$ffmpeg" "$scratch/media/first.flv" 2
make_clip "$ffmpeg" "$scratch/media/second.flv" 2
log=$HOME/Documents/kodex.log
results() { grep -c '^result: succeeded' "$log" 2>/dev/null || true; }
engines() { pgrep -f "^$program/kodex" || true; }

"$program/reelpress" "$scratch/media/first.flv" 2>"$scratch/first.err" &
app_pid=$!
listed() { [[ $(results) == 1 ]] || { kill -0 "$app_pid" 2>/dev/null || fail "the window ended: $(cat "$scratch/first.err")"; false; }; }
wait_until 60 listed || fail "first.flv was not listed: $(cat "$scratch/first.err")"

hand_over() {
    local status=0
    "$program/reelpress" "$scratch/media/second.flv" 2>"$scratch/later.err" || status=$?
    ((status == 0)) && return 0
    grep -q 'checking or converting' "$scratch/later.err" ||
        fail "the later start ended with $status: $(cat "$scratch/later.err")"
    return 1
}
wait_until 60 hand_over || fail "the running window never took second.flv"
checked() { [[ $(results) == 2 && -z $(engines) ]]; }
wait_until 60 checked || fail "second.flv was not listed: $(cat "$log")"

if [[ -n ${REEL_SCREENSHOT-} ]]; then
    (cd "$scratch" && XDG_RUNTIME_DIR=$WESTON_RUNTIME_DIR timeout 30 weston-screenshooter) ||
        fail "weston took no screenshot"
    cp "$scratch"/wayland-screenshot-*.png "$REEL_SCREENSHOT"
    echo "screenshot: $REEL_SCREENSHOT"
fi

kill -TERM "$app_pid"
timeout 30 tail --pid="$app_pid" -f /dev/null || fail "the window did not end on SIGTERM"
status=0
wait "$app_pid" || status=$?
app_pid=
((status == 0)) || fail "exit status $status: $(cat "$scratch/first.err")"
[[ ! -s $scratch/first.err ]] || fail "the window said: $(cat "$scratch/first.err")"
[[ ! -e $HOME/Documents/mp22.dll ]] || fail "the work copy was left"
left=$(find "$XDG_RUNTIME_DIR" -type s -o -name '*.lock')
[[ -z $left ]] || fail "left in the runtime folder: $left"
wait_until 10 test -z "$(engines)" || fail "an engine was left: $(engines)"
echo "on Wayland: opened, listed both files, closed on SIGTERM"
