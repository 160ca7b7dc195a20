#!/usr/bin/env bash
# A batch of ten 20-second FLV files converted through the real main window (batch_driver:
# the window's own classes, the real kodex and encoder image beside it), then the very encoder
# commands the engine ran, back to back, directly. Prints both times and their ratio, and the
# peak memory of the window and of the engine against a minimal Qt widget program and a bare
# ffmpeg run. The window converts with its start-up profile, "iPod (MPEG4)" 320x240.
# Usage: bench/batch.sh [build folder] [runs] [files] [seconds per file]
#        (the window and the direct commands alternate; the medians of the runs are compared)
#        (build the targets reelpress, kodex, batch_driver and batch_qt_baseline first)
set -euo pipefail

build=$(realpath "${1:-build}")
runs=${2:-3}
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

# The program folder: the encoder image, and kodex behind a wrapper that notes the peak
# resident memory (VmHWM) of each engine run, polled without starting any process.
program=$scratch/program
mkdir -p "$program"
ln -s "$bin/mp22.dll" "$program/mp22.dll"
cat >"$program/kodex" <<WRAPPER
#!/usr/bin/env bash
"$bin/kodex" "\$@" &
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
chmod +x "$program/kodex"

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

# Through the window: Add, then Convert; the driver times both phases.
window_run() {
    rm -f "$scratch"/out/* "$(find "$HOME" -name kodex.log)"
    /usr/bin/time -f %M -a -o "$scratch/window_rss" \
        "$driver" "$program" "$scratch/out" "${files[@]}" >"$scratch/window_times"
    awk '$1 == "probe_ms" {print $2}' "$scratch/window_times" >>"$scratch/probe_ms"
    awk '$1 == "convert_ms" {print $2}' "$scratch/window_times" >>"$scratch/window_ms"
}

# The same encoder commands, straight from the engine's run log, back to back.
direct_run() {
    local log start
    log=$(find "$HOME" -name kodex.log | head -n 1)
    awk '/\] conversion$/ {getline; if (sub(/^ran: /, "")) print}' "$log" >"$scratch/commands"
    [[ $(wc -l <"$scratch/commands") -eq $count ]] || { echo "expected $count conversions in $log" >&2; exit 1; }
    if grep -q '"' "$scratch/commands"; then
        echo "a logged command holds a quoted argument; this script splits on blanks only" >&2
        exit 1
    fi
    rm -f "$scratch"/out/*
    start=$(now_ms)
    while read -r -a command; do
        /usr/bin/time -f %M -a -o "$scratch/ffmpeg_rss" "${command[@]}" </dev/null >/dev/null 2>&1
    done <"$scratch/commands"
    echo $(($(now_ms) - start)) >>"$scratch/direct_ms"
}

for run in $(seq "$runs"); do
    echo "run $run of $runs..."
    window_run
    direct_run
done

/usr/bin/time -f %M -o "$scratch/qt_rss" "$baseline"

max_of() { sort -n "$1" | tail -n 1; }
median_of() { sort -n "$1" | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
awk -v n="$count" -v s="$seconds" -v runs="$runs" -v probe="$(median_of "$scratch/probe_ms")" \
    -v window="$(median_of "$scratch/window_ms")" -v direct="$(median_of "$scratch/direct_ms")" \
    -v windows="$(paste -sd' ' "$scratch/window_ms")" -v directs="$(paste -sd' ' "$scratch/direct_ms")" \
    -v wr="$(max_of "$scratch/window_rss")" -v qr="$(max_of "$scratch/qt_rss")" \
    -v kr="$(max_of "$scratch/kodex_hwm")" -v fr="$(max_of "$scratch/ffmpeg_rss")" 'BEGIN {
    printf "batch: %d files of %d s, converted to iPod (MPEG4) 320x240; medians of %d runs\n", n, s, runs
    printf "  window runs (ms): %s   direct runs (ms): %s\n", windows, directs
    printf "window, probing on Add:     %8.1f s\n", probe / 1000
    printf "window, Convert to the end: %8.1f s\n", window / 1000
    printf "direct encoder commands:    %8.1f s\n", direct / 1000
    printf "ratio:                      %8.3f (target <= 1.05)\n", window / direct
    printf "peak memory (resident):\n"
    printf "  reelpress window  %7.1f MB   minimal Qt widget program %7.1f MB   ratio %.2f\n", wr / 1024, qr / 1024, wr / qr
    printf "  kodex             %7.1f MB   bare ffmpeg run           %7.1f MB   ratio %.2f\n", kr / 1024, fr / 1024, kr / fr
}'
