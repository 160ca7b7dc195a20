#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A batch of ten 20-second FLV files converted through the real main window (batch_driver:
# the window's own classes, the real kodex and encoder image beside it), then the very encoder
# commands the engine ran, back to back, directly. Prints both times and their ratio, the
# processor time of both sides (the window with its engines and encoders; the encoders alone),
# which other work on the machine sways far less than the time, and the peak memory of the
# window and of the engine against a minimal Qt widget program and a bare ffmpeg run. The
# window converts with its start-up profile, "iPod (MPEG4)" 320x240.
# Usage: bench/batch.sh [build folder] [runs] [files] [seconds per file]
#        (the window and the direct commands alternate, after one round that warms the caches
#        and is not counted; the ratio is the median of the rounds' ratios, each round's two
#        sides having run back to back under the same load, in turn first)
#        (build the targets reelpress, kodex, batch_driver and batch_qt_baseline first)
set -euo pipefail

build=$(realpath "${1:-build}")
runs=${2:-21}
count=${3:-10}
seconds=${4:-20}
bin=$build/bin
driver=$build/bench/batch_driver
baseline=$build/bench/batch_qt_baseline
source "$(dirname "$0")/encoder-of-build.sh"
for p in "$bin/kodex" "$bin/mp22.dll" "$driver" "$baseline"; do
    [[ -e $p ]] || { echo "missing $p: build reelpress, kodex, batch_driver and batch_qt_baseline" >&2; exit 1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime TMPDIR=$scratch/tmp
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME/Documents" "$XDG_RUNTIME_DIR" "$TMPDIR" "$scratch/media" "$scratch/out"
chmod 700 "$XDG_RUNTIME_DIR"

# The program folder: the encoder image and a copy of kodex (which takes probe bitmaps only
# in its own folder). In the first round kodex sits behind a wrapper that notes the peak
# resident memory (VmHWM) of each engine run, polled without starting any process, and each
# direct command runs under /usr/bin/time; the timed rounds run without either.
program=$scratch/program
mkdir -p "$program"
ln -s "$bin/mp22.dll" "$program/mp22.dll"
cp "$bin/kodex" "$program/kodex.engine"
cat >"$program/kodex.measured" <<WRAPPER
#!/usr/bin/env bash
"$program/kodex.engine" "\$@" &
pid=\$!
hwm=0
# A pause without starting a process: a read that times out on a pipe nobody writes to.
exec 3<> <(:)
while [[ -r /proc/\$pid/status ]]; do
    state=
    {
        while read -r key value _; do
            case \$key in
                VmHWM:) hwm=\$value ;;
                State:) state=\$value ;;
            esac
        done </proc/\$pid/status
    } 2>/dev/null
    [[ \$state == Z || -z \$state ]] && break
    read -r -t 0.05 -u 3 _ || true
done
wait \$pid
rc=\$?
echo "\$hwm" >>"$scratch/kodex_hwm"
exit \$rc
WRAPPER
chmod +x "$program/kodex.measured"

echo "making $count files of $seconds s (480x360 Sorenson video, MP3 sound)..."
"$ffmpeg" -v error -y -f lavfi -i "testsrc2=size=480x360:rate=25" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100" -t "$seconds" \
    -c:v flv1 -b:v 600k -c:a libmp3lame -ac 2 "$scratch/media/clip01.flv"
files=("$scratch/media/clip01.flv")
for i in $(seq -f %02g 2 "$count"); do
    cp "$scratch/media/clip01.flv" "$scratch/media/clip$i.flv"
    files+=("$scratch/media/clip$i.flv")
done

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Through the window: Add, then Convert; the driver times both phases. The encoder commands
# the engine ran are kept from its run log.
window_run() {
    local log
    rm -f "$scratch"/out/* "$(find "$HOME" -name kodex.log)"
    "$driver" "$program" "$scratch/out" "${files[@]}" >"$scratch/window_times"
    log=$(find "$HOME" -name kodex.log | head -n 1)
    awk '/\] conversion$/ {getline; if (sub(/^ran: /, "")) print}' "$log" >"$scratch/commands"
    [[ $(wc -l <"$scratch/commands") -eq $count ]] || { echo "expected $count conversions in $log" >&2; exit 1; }
    if grep -q '"' "$scratch/commands"; then
        echo "a logged command holds a quoted argument; this script splits on blanks only" >&2
        exit 1
    fi
    awk '$1 == "window_rss_kb" {print $2}' "$scratch/window_times" >>"$scratch/window_rss"
    awk '$1 == "probe_ms" {print $2}' "$scratch/window_times" >>"$scratch/probe_ms"
    awk '$1 == "convert_ms" {print $2}' "$scratch/window_times" >>"$scratch/window_ms"
    awk '$1 == "convert_window_cpu_ms" {print $2}' "$scratch/window_times" \
        >>"$scratch/window_own_cpu_ms"
    awk '$1 ~ /^convert_(window|engines)_cpu_ms$/ {sum += $2} END {print sum}' \
        "$scratch/window_times" >>"$scratch/window_cpu_ms"
}

# The same encoder commands, as the engine ran them, back to back.
direct_run() {
    local start
    rm -f "$scratch"/out/*
    start=$(now_ms)
    local TIMEFORMAT='%3U %3S'
    {
        time while read -r -a command; do
            "${measure[@]}" "${command[@]}" </dev/null >/dev/null 2>&1
        done <"$scratch/commands"
    } 2>"$scratch/direct_cpu"
    echo $(($(now_ms) - start)) >>"$scratch/direct_ms"
    awk '{printf "%d\n", ($1 + $2) * 1000}' "$scratch/direct_cpu" >>"$scratch/direct_cpu_ms"
}

echo "warming up, measuring memory..."
cp "$program/kodex.measured" "$program/kodex"
measure=(/usr/bin/time -f %M -a -o "$scratch/ffmpeg_rss")
window_run
direct_run
rm -f "$scratch"/window_ms "$scratch"/direct_ms "$scratch"/probe_ms "$scratch"/*_cpu_ms
cp "$program/kodex.engine" "$program/kodex"
measure=()
# Every other round the direct commands go first, so that neither side always runs second.
for run in $(seq "$runs"); do
    echo "run $run of $runs..."
    if ((run % 2)); then
        window_run
        direct_run
    else
        direct_run
        window_run
    fi
done
paste "$scratch/window_ms" "$scratch/direct_ms" | awk '{print $1 / $2}' >"$scratch/ratios"
paste "$scratch/window_cpu_ms" "$scratch/direct_cpu_ms" | awk '{print $1 / $2}' >"$scratch/cpu_ratios"

/usr/bin/time -f %M -o "$scratch/qt_rss" "$baseline"

max_of() { sort -n "$1" | tail -n 1; }
min_of() { sort -n "$1" | head -n 1; }
median_of() { sort -n "$1" | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
awk -v n="$count" -v s="$seconds" -v runs="$runs" -v probe="$(median_of "$scratch/probe_ms")" \
    -v window="$(median_of "$scratch/window_ms")" -v direct="$(median_of "$scratch/direct_ms")" \
    -v ratio="$(median_of "$scratch/ratios")" -v cpu_ratio="$(median_of "$scratch/cpu_ratios")" \
    -v fastest_window="$(min_of "$scratch/window_ms")" -v fastest_direct="$(min_of "$scratch/direct_ms")" \
    -v window_cpu="$(median_of "$scratch/window_cpu_ms")" \
    -v window_own_cpu="$(median_of "$scratch/window_own_cpu_ms")" \
    -v direct_cpu="$(median_of "$scratch/direct_cpu_ms")" \
    -v windows="$(paste -sd' ' "$scratch/window_ms")" -v directs="$(paste -sd' ' "$scratch/direct_ms")" \
    -v wr="$(max_of "$scratch/window_rss")" -v qr="$(max_of "$scratch/qt_rss")" \
    -v kr="$(max_of "$scratch/kodex_hwm")" -v fr="$(max_of "$scratch/ffmpeg_rss")" 'BEGIN {
    printf "batch: %d files of %d s, converted to iPod (MPEG4) 320x240; medians of %d runs\n", n, s, runs
    printf "  window runs (ms): %s   direct runs (ms): %s\n", windows, directs
    printf "window, probing on Add:     %8.1f s\n", probe / 1000
    printf "window, Convert to the end: %8.1f s\n", window / 1000
    printf "direct encoder commands:    %8.1f s\n", direct / 1000
    printf "ratio:                      %8.3f (target <= 1.03)\n", ratio
    printf "fastest runs:               %8.3f (the least disturbed run of each side)\n", fastest_window / fastest_direct
    printf "processor time: window, engines and encoders %.1f s (the window %.2f s), direct encoders %.1f s, ratio %.3f\n", window_cpu / 1000, window_own_cpu / 1000, direct_cpu / 1000, cpu_ratio
    printf "peak memory (resident):\n"
    printf "  reelpress window  %7.1f MB   minimal Qt widget program %7.1f MB   ratio %.2f\n", wr / 1024, qr / 1024, wr / qr
    printf "  kodex             %7.1f MB   bare ffmpeg run           %7.1f MB   ratio %.2f\n", kr / 1024, fr / 1024, kr / fr
}'
