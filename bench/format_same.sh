#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# reelpress-batch --format same (streams copied) against --format "iPhone (H.264)" at 640x480
# (re-encoded), on the same H.264 FLV files, each side timed in alternating rounds within this
# invocation; prints the time ratio same / re-encoded (smaller is better).
# Usage: bench/format_same.sh [build folder] [files] [seconds per file] [rounds]
#        bench/format_same.sh build 1 2 1   runs it at a tiny size, as a smoke test
#        (build the target reelpress-batch first)
set -euo pipefail

build=$(realpath "${1:-build}")
count=${2:-4}
seconds=${3:-20}
rounds=${4:-3}
batch=$build/bin/reelpress-batch
[[ -x $batch ]] || { echo "missing $batch: build reelpress-batch" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch/tmp
mkdir -p "$TMPDIR" "$scratch/media" "$scratch/same" "$scratch/encoded"

echo "making $count H.264 + AAC FLV files of $seconds s at 640x480..."
for i in $(seq 1 "$count"); do
    ffmpeg -v error -y -f lavfi -i "testsrc2=size=640x480:rate=25" \
        -f lavfi -i "sine=frequency=440:sample_rate=44100" -t "$seconds" \
        -c:v libx264 -preset veryfast -g 50 -c:a aac "$scratch/media/clip$i.flv"
done

# Seconds one run of reelpress-batch takes; the run must convert every file.
timed() {
    local start end
    start=$(date +%s.%N)
    "$batch" -q "$@" "$scratch/media" || { echo "a run failed: $*" >&2; exit 1; }
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

same=0
encoded=0
for round in $(seq 1 "$rounds"); do
    s=$(timed --format same -o "$scratch/same")
    e=$(timed --format "iPhone (H.264)" --size 640x480 -o "$scratch/encoded")
    printf 'round %d: same %.2f s, re-encoded %.2f s\n' "$round" "$s" "$e"
    same=$(awk -v a="$same" -v b="$s" 'BEGIN { print a + b }')
    encoded=$(awk -v a="$encoded" -v b="$e" 'BEGIN { print a + b }')
done
printf 'format same / iPhone (H.264) 640x480: time ratio %.3f (%.2f s / %.2f s over %d rounds)\n' \
    "$(awk -v a="$same" -v b="$encoded" 'BEGIN { print a / b }')" "$same" "$encoded" "$rounds"
