#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Per-launch overhead of the engine: the window's probe of an added small FLV up to the
# engine's first report, against the bare encoder doing the same probe. Prints both
# medians and the ratio. Usage: bench/launch.sh [build folder] [runs]
set -euo pipefail

build=$(realpath "${1:-build}")
runs=${2:-9}
driver=$build/bench/launch_driver
source "$(dirname "$0")/encoder-of-build.sh"
for p in "$driver" "$build/bin/kodex" "$build/bin/mp22.dll"; do
    [[ -e $p ]] || { echo "missing $p: build the targets launch_driver, kodex and encoder_image" >&2; exit 1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/program" "$scratch/home/Documents" "$scratch/runtime"
chmod 700 "$scratch/runtime"
cp "$build/bin/kodex" "$build/bin/mp22.dll" "$scratch/program/"
"$ffmpeg" -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine -t 3 \
    -c:v flv -c:a libmp3lame "$scratch/clip.flv"

HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_RUNTIME_DIR=$scratch/runtime \
    QT_QPA_PLATFORM=offscreen "$driver" "$scratch/program" "$scratch/clip.flv" "$runs"
