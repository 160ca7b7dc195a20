#!/usr/bin/env bash
# reelpress-batch against the window's own batch, each ratio from one run of both sides in this
# invocation:
#   converting: a batch of short FLV files to AVI (one encoder thread per file), added and
#               converted through the real window (batch_driver: probe chain, then Convert)
#               against reelpress-batch with -j 2    (target <= 0.6 on a 2-core machine)
#               and with -j 1                        (target <= 1.02)
#   adding:     probing many files: the window's probe chain against reelpress-batch -j 2
#               (--print-commands: each file probed, its command printed, nothing converted)
# Usage: bench/batch_cli.sh [build folder] [files] [seconds per file] [files to add]
#        (build the targets reelpress, kodex, reelpress-batch and batch_driver first)
set -euo pipefail

build=$(realpath "${1:-build}")
count=${2:-20}
seconds=${3:-5}
adding=${4:-200}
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
