#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Files opened from the desktop as the menu entry's "reelpress %F" opens them: the first
# start lists its files as Add does (a file that cannot be read gets Add's "Warning" box),
# a later start hands its file to that window and ends at once, and what is not a file is
# refused in one line. Converting the list then makes one output per file that both starts
# named, which shows that the one window listed them all.
# Usage: open_files.sh <build folder> <ffmpeg>      (needs Xvfb and xdotool)
set -euo pipefail
source "$(dirname "$0")/desktop_session.sh"
start_window_script "$@"
make_clip "$ffmpeg" "$media/first clip.flv" 2
make_clip "$ffmpeg" "$media/second.flv" 2
echo "not a video" >"$media/broken.flv"

# Names relative to the folder the start was made in.
(cd "$media" && exec "$program/reelpress" "first clip.flv" broken.flv) 2>"$scratch/first.err" &
app_pid=$!
window=$(wait_window '^Reelpress 3\.0$') || fail "no window: $(cat "$scratch/first.err")"
box=$(wait_window '^Warning$') || fail "broken.flv got no Warning box"
press "$box" Return || fail "the Warning box took no key"

# The window takes files once it has checked the ones it has; until then it refuses them.
hand_over() {
    local status=0
    "$program/reelpress" "$media/second.flv" 2>"$scratch/later.err" || status=$?
    ((status == 0)) && return 0
    grep -q 'checking or converting' "$scratch/later.err" ||
        fail "the later start ended with $status: $(cat "$scratch/later.err")"
    return 1
}
wait_until 60 hand_over || fail "the running window never took second.flv"
[[ ! -s $scratch/later.err ]] || fail "the later start said: $(cat "$scratch/later.err")"
kill -0 "$app_pid" || fail "the window ended with the later start"

status=0
said=$("$program/reelpress" "$media/missing.flv" 2>&1) || status=$?
((status == 1)) || fail "a missing file ended the start with $status"
[[ $said == "reelpress: no such file: $media/missing.flv" ]] || fail "a missing file: $said"

# Convert, at the button's middle (template 334,137 65x16), once the engine has logged the
# third check and ended: the window unlocks its buttons as it takes that end report.
log=$HOME/Documents/kodex.log
checked() { [[ $(grep -c '^result:' "$log" 2>/dev/null) == 3 ]] && ! pgrep -f "^$program/kodex" >/dev/null; }
wait_until 60 checked || fail "second.flv was not checked: $(cat "$log")"
outputs=$program/OutputMP4
click "$window" 550 236 || fail "no click on Convert"
done_box=$(wait_window '^Conversion Completed$') || fail "the batch did not complete"
found=$(cd "$outputs" && ls)
[[ $found == $'first clip.mp4\nsecond.mp4' ]] || fail "outputs: $found"
press "$done_box" Escape || fail "the question took no key"
press "$window" Escape || fail "the window took no key"
status=0
wait "$app_pid" || status=$?
app_pid=
((status == 0)) || fail "the window ended with $status: $(cat "$scratch/first.err")"
echo "listed and converted: $found"
