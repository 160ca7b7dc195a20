#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up time of reelpress to its first shown window, against a minimal Qt dialog
# started the same way, on a private virtual X display. Prints both medians and the ratio.
# Usage: bench/startup.sh [build folder] [runs]     (needs Xvfb and xev)
set -euo pipefail

build=$(realpath "${1:-build}")
runs=${2:-7}
program=$build/bin/reelpress
baseline=$build/bench/startup_baseline
for p in "$program" "$baseline"; do
    [[ -x $p ]] || { echo "missing $p: build the targets reelpress and startup_baseline" >&2; exit 1; }
done

scratch=$(mktemp -d)
display=
xvfb_pid=
cleanup() {
    [[ -n ${XEV_PID:-} ]] && kill "$XEV_PID" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# A free display number.
for n in $(seq 90 140); do
    if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then
        display=:$n
        break
    fi
done
[[ -n $display ]] || { echo "no free display" >&2; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    xdpyinfo -display "$display" >/dev/null 2>&1 && break
    sleep 0.05
done
export DISPLAY=$display QT_QPA_PLATFORM=xcb HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$HOME/Documents"
# A runtime folder of its own: a reelpress window of the user elsewhere is not asked to show.
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Every window mapped on the display shows up as one MapNotify line.
coproc XEV { exec stdbuf -oL xev -display "$display" -root -event substructure; }
sleep 0.3

now_us() { local t; t=$(date +%s%N); echo $((t / 1000)); }

# Microseconds from starting the program to its first mapped window.
time_to_window() {
    local start end line pid
    # Whatever the last program still mapped is not this one's window.
    while IFS= read -r -t 0.3 line <&"${XEV[0]}"; do :; done
    start=$(now_us)
    "$1" >/dev/null 2>&1 &
    pid=$!
    while IFS= read -r -t 30 line <&"${XEV[0]}"; do
        if [[ $line == MapNotify* ]]; then
            end=$(now_us)
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
            echo $((end - start))
            return 0
        fi
    done
    kill "$pid" 2>/dev/null || true
    echo "no window from $1 within 30 s" >&2
    return 1
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# One warm-up each, then the two programs alternate.
time_to_window "$baseline" >/dev/null
time_to_window "$program" >/dev/null
: >"$scratch/program" && : >"$scratch/baseline"
for _ in $(seq "$runs"); do
    time_to_window "$baseline" >>"$scratch/baseline"
    time_to_window "$program" >>"$scratch/program"
done

b=$(median <"$scratch/baseline")
p=$(median <"$scratch/program")
awk -v p="$p" -v b="$b" -v runs="$runs" 'BEGIN {
    printf "runs: %d each (median)\n", runs
    printf "minimal Qt dialog: %.1f ms\n", b / 1000
    printf "reelpress:         %.1f ms\n", p / 1000
    printf "ratio:             %.2f (target <= 1.5)\n", p / b
}'
