# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that run the real window on a private X display: a scratch folder
# removed at the end, a fresh home and runtime folder, a portable copy of the program, clips
# made by ffmpeg, and bounded waits. Root may write any folder, which is all these need.

scratch=$(mktemp -d)
xvfb_pid=
app_pid=
session_cleanup() {
    [[ -n $app_pid ]] && kill -KILL "$app_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap session_cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Waits at most $1 seconds for the command after it to succeed.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# A fresh home and runtime folder, and a private X server named in DISPLAY.
start_session() {
    export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime TMPDIR=$scratch/tmp
    export QT_QPA_PLATFORM=xcb
    unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME WAYLAND_DISPLAY
    mkdir -p "$HOME/Documents" "$XDG_RUNTIME_DIR" "$TMPDIR" "$scratch/media"
    chmod 700 "$XDG_RUNTIME_DIR"
    mkfifo "$scratch/displayfd"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$scratch/displayfd" 2>/dev/null &
    xvfb_pid=$!
    local number
    read -r -t 30 number <"$scratch/displayfd" || fail "Xvfb did not start"
    export DISPLAY=:$number
}

# A portable copy of the build's three program files; prints its folder.
portable_copy() {
    local program=$scratch/program
    mkdir -p "$program"
    cp "$1/bin/reelpress" "$1/bin/kodex" "$1/bin/mp22.dll" "$program/"
    echo "$program"
}

# The start of a script run as `<script> <build folder> <ffmpeg>`: a session, the build's
# programs copied into $program, the encoder that makes the clips in $ffmpeg and the clips'
# folder in $media.
start_window_script() {
    local build
    build=$(realpath "$1")
    ffmpeg=$2
    start_session
    program=$(portable_copy "$build")
    media=$scratch/media
}

# make_clip <ffmpeg> <file> <seconds> [<size>]: a Sorenson/MP3 FLV of a test pattern and tone.
make_clip() {
    "$1" -loglevel error -y -f lavfi -i "testsrc=size=${4:-160x120}:rate=15" \
        -f lavfi -i sine -t "$3" -c:v flv1 -c:a libmp3lame "$2"
}

# The id of the first visible window whose name matches $1, within 60 seconds.
wait_window() {
    timeout 60 xdotool search --sync --onlyvisible --name "$1" | head -n1
}

# Presses a key in a window as a person does, with the window focused.
press() {
    timeout 30 xdotool windowfocus --sync "$1" key "$2"
}

# Left click at window-relative pixels, as a person does.
click() {
    timeout 30 xdotool mousemove --sync --window "$1" "$2" "$3" click 1
}
