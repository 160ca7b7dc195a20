#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# reelpress-batch against the window's own batch, each ratio from one run of both sides in this
# invocation:
#   converting: a batch of short FLV files to AVI (one encoder thread per file), added and
#               converted through the real window (batch_driver: probe chain, then Convert)
#               against reelpress-batch with -j 2    (target <= 0.6 on a 2-core machine)
#               and with -j 1                        (target <= 1.02)
#   adding:     probing many files: the window's probe chain against reelpress-batch -j 2
#               (--print-commands: each file probed, its command printed, nothing converted)
# and reelpress-batch against the commands it prints, each from one run of both sides:
#   one by one: -j 1 against its printed lines run one after another by sh   (target <= 1.05)
#   in parallel: -j $(nproc) against GNU parallel -j $(nproc) over them      (target <= 1.05)
#   copying:    --format same -j 1 against a bare ffmpeg -c copy -movflags +faststart per
#               file, on H.264 640x360 files                                 (target <= 0.3)
#   memory:     the peak resident memory of the run and all its processes at -j $(nproc),
#               copying short files, for a small and a large list, sampled, and the program's
#               own high-water mark, exact (it must not grow with the number of files beyond
#               the list itself)
# Usage: bench/batch_cli.sh [build folder] [files] [seconds per file] [files to add]
#          [files in parallel] [copied files] [seconds per copied file] [small list] [large list]
#        (build the targets reelpress, kodex, reelpress-batch and batch_driver first)
set -euo pipefail

build=$(realpath "${1:-build}")
count=${2:-20}
seconds=${3:-5}
adding=${4:-200}
spread=${5:-30}
copies=${6:-4}
copy_seconds=${7:-20}
small_list=${8:-100}
large_list=${9:-1000}
cores=$(nproc)
bin=$build/bin
batch=$bin/reelpress-batch
driver=$build/bench/batch_driver
for p in "$bin/kodex" "$bin/mp22.dll" "$batch" "$driver"; do
    [[ -e $p ]] || { echo "missing $p: build reelpress, kodex, reelpress-batch and batch_driver" >&2; exit 1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime TMPDIR=$scratch/tmp
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME/Documents" "$XDG_RUNTIME_DIR" "$TMPDIR" "$scratch/media" "$scratch/add" "$scratch/out"
chmod 700 "$XDG_RUNTIME_DIR"

# The window's program folder: the encoder image and a copy of the engine beside it (the
# engine takes probe bitmaps only in the folder it really lives in, so a link would not do).
program=$scratch/program
mkdir -p "$program"
ln -s "$bin/mp22.dll" "$program/mp22.dll"
cp "$bin/kodex" "$program/kodex"

echo "making $count files of $seconds s and $adding files to add..."
ffmpeg -v error -y -f lavfi -i "testsrc2=size=320x240:rate=25" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100" -t "$seconds" \
    -c:v flv1 -b:v 400k -c:a libmp3lame -ac 2 "$scratch/clip.flv"
files=()
for i in $(seq -f %03g 1 "$count"); do
    cp "$scratch/clip.flv" "$scratch/media/clip$i.flv"
    files+=("$scratch/media/clip$i.flv")
done
added=()
for i in $(seq -f %04g 1 "$adding"); do
    cp "$scratch/clip.flv" "$scratch/add/clip$i.flv"
    added+=("$scratch/add/clip$i.flv")
done

now_ms() { echo $(($(date +%s%N) / 1000000)); }
value_of() { awk -v key="$1" '$1 == key {print $2}' "$2"; }

# The window: AVI chosen, Add, then Convert; the driver times both phases.
rm -f "$scratch"/out/*
"$driver" --type 0 "$program" "$scratch/out" "${files[@]}" >"$scratch/window"
window=$(($(value_of probe_ms "$scratch/window") + $(value_of convert_ms "$scratch/window")))

batch_run() {
    local start
    rm -f "$scratch"/out/*
    start=$(now_ms)
    "$batch" "$@" >/dev/null 2>"$scratch/batch_err" || { cat "$scratch/batch_err" >&2; exit 1; }
    echo $(($(now_ms) - start))
}
parallel=$(batch_run -j 2 --type avi -o "$scratch/out" "${files[@]}")
single=$(batch_run -j 1 --type avi -o "$scratch/out" "${files[@]}")

"$driver" --probe-only "$program" "$scratch/out" "${added[@]}" >"$scratch/window_add"
window_add=$(value_of probe_ms "$scratch/window_add")
batch_add=$(batch_run -j 2 --print-commands -o "$scratch/out" "${added[@]}")

# Against its own printed commands: the same files to AVI, the lines run by sh, then by
# GNU parallel (xargs -P where it is missing).
rm -rf "$scratch/spread"
mkdir -p "$scratch/spread" "$scratch/printed"
spread_files=()
for i in $(seq -f %03g 1 "$spread"); do
    cp "$scratch/clip.flv" "$scratch/spread/clip$i.flv"
    spread_files+=("$scratch/spread/clip$i.flv")
done
printed_run() {
    local start
    rm -f "$scratch"/printed/*
    "$batch" --print-commands --type avi -o "$scratch/printed" "$@" >"$scratch/lines" 2>/dev/null
    start=$(now_ms)
    "${runner[@]}" <"$scratch/lines" >/dev/null 2>&1 || { echo "printed lines failed" >&2; exit 1; }
    echo $(($(now_ms) - start))
}
runner=(sh)
single_files=("${files[@]:0:$((count < 10 ? count : 10))}")
sh_single=$(printed_run "${single_files[@]}")
own_single=$(batch_run -j 1 --type avi -o "$scratch/out" "${single_files[@]}")
if command -v parallel >/dev/null; then
    runner=(parallel -j "$cores")
    parallel_name="GNU parallel -j $cores"
else
    runner=(xargs -d '\n' -P "$cores" -I{} sh -c {})
    parallel_name="xargs -P $cores (no GNU parallel)"
fi
sh_spread=$(printed_run "${spread_files[@]}")
own_spread=$(batch_run -j "$cores" --type avi -o "$scratch/out" "${spread_files[@]}")

# Copying: H.264 files remuxed into MP4, by the libraries against a bare encoder per file.
mkdir -p "$scratch/h264" "$scratch/copied"
ffmpeg -v error -y -f lavfi -i "testsrc2=size=640x360:rate=25" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100" -t "$copy_seconds" \
    -c:v libx264 -preset veryfast -g 50 -c:a aac "$scratch/h264.flv"
h264_files=()
for i in $(seq -f %03g 1 "$copies"); do
    cp "$scratch/h264.flv" "$scratch/h264/clip$i.flv"
    h264_files+=("$scratch/h264/clip$i.flv")
done
start=$(now_ms)
for f in "${h264_files[@]}"; do
    ffmpeg -v error -nostdin -y -i "$f" -c copy -movflags +faststart "$scratch/copied/$(basename "$f" .flv).mp4"
done
bare_copy=$(($(now_ms) - start))
own_copy=$(batch_run -j 1 --format same -o "$scratch/out" "${h264_files[@]}")

# Memory: every process of the run's session, summed as proportional sets (a page that
# forked processes share counts once), sampled while it runs.
ffmpeg -v error -y -f lavfi -i "testsrc2=size=320x240:rate=25" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100" -t 1 \
    -c:v libx264 -preset veryfast -c:a aac "$scratch/short.flv"
peak_rss_kb() {
    local n=$1 folder=$scratch/list$1 peak=0 own=0 total=0 samples=0 rss hwm pid
    mkdir -p "$folder/out"
    for i in $(seq -f %05g 1 "$n"); do cp "$scratch/short.flv" "$folder/clip$i.flv"; done
    setsid "$batch" -q -j "$cores" --format same -o "$folder/out" "$folder" &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        rss=$(ps -o pid= -s "$pid" 2>/dev/null | while read -r p; do
            cat "/proc/$p/smaps_rollup" 2>/dev/null
        done | awk '$1 == "Pss:" { s += $2 } END { print s + 0 }' || true)
        ((rss > peak)) && peak=$rss
        total=$((total + rss)) samples=$((samples + 1))
        hwm=$(awk '$1 == "VmHWM:" { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
        [[ -n $hwm ]] && own=$hwm
        sleep 0.02
    done
    wait "$pid" || { echo "the run of $n files failed" >&2; exit 1; }
    echo "$peak $((total / (samples > 0 ? samples : 1))) $own"
}
# The sum of all processes is sampled, so a longer run meets more of its short-lived
# children's peaks; its mean over the run, and the program's own high-water mark (exact),
# where anything kept per file would show, tell growth.
read -r rss_small mean_small own_small < <(peak_rss_kb "$small_list")
read -r rss_large mean_large own_large < <(peak_rss_kb "$large_list")

read -r load _ </proc/loadavg
awk -v load="$load" -v cores="$(nproc)" -v n="$count" -v s="$seconds" -v a="$adding" -v window="$window" \
    -v parallel="$parallel" -v single="$single" -v wadd="$window_add" -v badd="$batch_add" 'BEGIN {
    printf "machine load (1 min) at the end: %s on %d cores\n", load, cores
    printf "converting %d files of %d s to AVI (one run each side):\n", n, s
    printf "  window, Add and Convert:        %8.1f s\n", window / 1000
    printf "  reelpress-batch -j 2:           %8.1f s   ratio %.3f (target <= 0.6)\n", parallel / 1000, parallel / window
    printf "  reelpress-batch -j 1:           %8.1f s   ratio %.3f (target <= 1.02)\n", single / 1000, single / window
    printf "adding %d files (probing each):\n", a
    printf "  window probe chain:             %8.1f s\n", wadd / 1000
    printf "  reelpress-batch -j 2 (probes):  %8.1f s   ratio %.3f\n", badd / 1000, badd / wadd
}'
awk -v n1="${#single_files[@]}" -v n="$spread" -v cores="$cores" -v pname="$parallel_name" \
    -v shs="$sh_single" -v owns="$own_single" -v shp="$sh_spread" -v ownp="$own_spread" \
    -v c="$copies" -v cs="$copy_seconds" -v bare="$bare_copy" -v own="$own_copy" \
    -v small="$small_list" -v large="$large_list" -v rs="$rss_small" -v rl="$rss_large" \
    -v os="$own_small" -v ol="$own_large" -v ms="$mean_small" -v ml="$mean_large" 'BEGIN {
    printf "against its printed commands, %d files of the same clip to AVI (one run each side):\n", n1
    printf "  printed lines, one by one (sh): %8.1f s\n", shs / 1000
    printf "  reelpress-batch -j 1:           %8.1f s   ratio %.3f (target <= 1.05)\n", owns / 1000, owns / shs
    printf "%d files to AVI, %d at a time:\n", n, cores
    printf "  printed lines, %s: %.1f s\n", pname, shp / 1000
    printf "  reelpress-batch -j %d:          %8.1f s   ratio %.3f (target <= 1.05)\n", cores, ownp / 1000, ownp / shp
    printf "copying %d H.264 files of %d s into MP4:\n", c, cs
    printf "  ffmpeg -c copy per file:        %8.2f s\n", bare / 1000
    printf "  reelpress-batch --format same:  %8.2f s   ratio %.3f (target <= 0.3)\n", own / 1000, own / bare
    printf "resident memory of a copying run at -j %d: all its processes (proportional, sampled:\n", cores
    printf "peak, mean), and the program itself (its high-water mark):\n"
    printf "  %5d files: %8.1f MB %8.1f MB %8.1f MB\n", small, rs / 1024, ms / 1024, os / 1024
    printf "  %5d files: %8.1f MB %8.1f MB %8.1f MB   ratio %.3f to %d files (the program itself)\n", large, rl / 1024, ml / 1024, ol / 1024, ol / os, small
}'
