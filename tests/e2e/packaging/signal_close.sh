#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The window asked to end by a signal (a session's logout, a closed terminal, Ctrl-C,
# `timeout`) closes as its user's close does: exit 0, settings saved, the encoder's work copy
# and every socket and lock in the runtime folder gone, no engine left. One row per signal
# and moment: idle, or converting (the batch is stopped first, as Stop does, and leaves no
# output).
# Usage: signal_close.sh <build folder> <ffmpeg>      (needs Xvfb and xdotool)
set -euo pipefail
source "$(dirname "$0")/desktop_session.sh"
start_window_script "$@"
make_clip "$ffmpeg" "$media/clip.flv" 2
# Long and large enough to be still converting when the signal comes.
make_clip "$ffmpeg" "$media/long.flv" 60 640x480
work_copy=$HOME/Documents/mp22.dll
runtime=$XDG_RUNTIME_DIR/reelpress
outputs=$program/OutputMP4

engines() { pgrep -f "^$program/kodex" || true; }
output_written() { [[ -n $(ls -A "$outputs" 2>/dev/null) ]]; }

rows=(TERM:idle HUP:idle INT:idle TERM:converting HUP:converting)
# A signal this script was started with ignored stays ignored by the window, as it should.
if (((0x$(awk '/^SigIgn:/ {print $2}' /proc/$$/status) >> 1) & 1)); then
    echo "SIGINT is ignored here: its row is left out"
    rows=(TERM:idle HUP:idle TERM:converting HUP:converting)
fi
for row in "${rows[@]}"; do
    signal=${row%%:*}
    moment=${row#*:}
    rm -f "$program/option.ini"
    rm -rf "$outputs"
    rm -f "$HOME/Documents/kodex.log"
    files=()
    [[ $moment == converting ]] && files=("$media/long.flv")
    # As a job of an interactive shell: a background job of a script ignores SIGINT.
    set -m
    "$program/reelpress" "${files[@]}" 2>"$scratch/err" &
    app_pid=$!
    set +m
    window=$(wait_window '^Reelpress 3\.0$') || fail "$row: no window: $(cat "$scratch/err")"
    # The window listens on the abstract socket its lock in the state folder names.
    endpoint=$(head -n 1 "${XDG_STATE_HOME:-$HOME/.local/state}/reelpress/window.lock" 2>/dev/null)
    [[ -x $work_copy && -n $endpoint ]] && grep -q " @$endpoint\$" /proc/net/unix ||
        fail "$row: no work copy or no socket"
    if [[ $moment == converting ]]; then
        # The engine logs its run when it has reported the file's length.
        checked() { [[ -s $HOME/Documents/kodex.log && -z $(engines) ]]; }
        wait_until 60 checked || fail "$row: long.flv was not checked"
        click "$window" 550 236 || fail "$row: no click on Convert"
        wait_until 60 output_written || fail "$row: the conversion did not start"
    fi

    kill -"$signal" "$app_pid"
    status=0
    timeout 30 tail --pid="$app_pid" -f /dev/null || fail "$row: the window did not end"
    wait "$app_pid" || status=$?
    app_pid=
    ((status == 0)) || fail "$row: exit status $status: $(cat "$scratch/err")"
    [[ -f $program/option.ini ]] || fail "$row: the settings were not saved"
    [[ ! -e $work_copy ]] || fail "$row: the work copy was left"
    left=$(find "$runtime" -type s -o -name '*.lock')
    [[ -z $left ]] || fail "$row: left in the runtime folder: $left"
    wait_until 10 test -z "$(engines)" || fail "$row: an engine was left: $(engines)"
    ! output_written || fail "$row: output left: $(ls -A "$outputs")"
    echo "$row: closed"
done
