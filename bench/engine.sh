#!/usr/bin/env bash
# The engine's costs, each as a ratio of medians measured in this one invocation:
#   overhead: a 30 s clip converted through kodex, against the same (adapted) ffmpeg
#             command run directly on the same file            (target <= 1.03)
#   probe:    a kodex probe against the bare ffmpeg first-frame command (target <= 1.15)
#   trim:     a 10 s segment 25 minutes into a long, small source, against the same
#             segment at 0, both through kodex                  (target <= 1.5)
# Usage: bench/engine.sh [build folder] [runs]   (needs ffmpeg and python3; python3 only
# plays the window's socket)
set -euo pipefail

build=$(realpath "${1:-build}")
runs=${2:-5}
kodex=$build/bin/kodex
ffmpeg=$(command -v ffmpeg)
[[ -x $kodex ]] || { echo "missing $kodex: build the target kodex" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$HOME/Documents" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

echo "making media..." >&2
"$ffmpeg" -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine -t 30 \
    -c:v flv -c:a libmp3lame "$scratch/clip.flv"
"$ffmpeg" -v error -y -f lavfi -i testsrc=size=160x120:rate=10 -f lavfi -i sine=sample_rate=11025 \
    -t 1560 -c:v flv -b:v 60k -c:a libmp3lame -ar 11025 -ac 1 -b:a 16k "$scratch/long.flv"

# Runs one command text through kodex as the window would, `runs` times; prints the median
# seconds from starting kodex to its exit. Fails when a run does not report success.
through_kodex() {
    python3 - "$kodex" "$1" "$2" "$runs" <<'PY'
import os, socket, statistics, subprocess, sys, time
kodex, command, probe, runs = sys.argv[1], sys.argv[2].encode(), sys.argv[3] == "1", int(sys.argv[4])
key = [0x4B, 0x6F, 0x64, 0x78]
encoded = "".join(chr(65 + (c + key[i % 4]) % 256 // 26) + chr(65 + (c + key[i % 4]) % 256 % 26)
                  for i, c in enumerate(command))
window = os.getpid()
ini = os.path.join(os.environ["HOME"], "Documents", "kodexx.ini")
with open(ini, "w") as f:
    f.write("[Command]\r\nW=%d\r\nC=%s\r\nM=%s\r\n" % (window, encoded, "1" if probe else "0"))
folder = os.path.join(os.environ["XDG_RUNTIME_DIR"], "reelpress")
os.makedirs(folder, mode=0o700, exist_ok=True)
path = os.path.join(folder, "w%d" % window)
server = socket.socket(socket.AF_UNIX)
server.bind(path)
server.listen(1)
times = []
for _ in range(runs + 1):  # the first run warms caches and is not counted
    start = time.monotonic()
    engine = subprocess.Popen([kodex])
    peer, _ = server.accept()
    data = b""
    while chunk := peer.recv(4096):
        data += chunk
    code = engine.wait()
    times.append(time.monotonic() - start)
    last = data.strip().split(b"\n")[-1]
    ok = last.startswith(b"1224 7003 ") and (int(last.split()[2]) > 0 if probe else last == b"1224 7003 0")
    if code != 0 or not ok:
        sys.exit("kodex run failed: exit %d, reports %r" % (code, data))
os.unlink(path)
print("%.4f" % statistics.median(times[1:]))
PY
}

# The median seconds of running a command directly.
direct() {
    local t=()
    for i in $(seq 0 "$runs"); do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1 </dev/null || { echo "direct run failed: $*" >&2; exit 1; }
        end=$(date +%s%N)
        ((i > 0)) && t+=($(((end - start) / 1000)))
    done
    printf '%s\n' "${t[@]}" | sort -n | awk '{ a[NR] = $1 } END { printf "%.4f\n", a[int((NR + 1) / 2)] / 1e6 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

q() { printf '"%s"' "$1"; }

# The default job: "iPod (MPEG4)" at 320x240, 1024 kbit/s, stereo.
pieces="-f mp4 -vcodec libxvid -b 1024k -bufsize 2500k -maxrate 2500k -g 250 -threads auto -s 320x240"
echo "overhead..." >&2
job_kodex=$(through_kodex "$(q "$ffmpeg") -y -i $(q "$scratch/clip.flv") $pieces -acodec libfaac -ac 2 -ab 128k $(q "$scratch/k.mp4")" 0)
# shellcheck disable=SC2086
job_direct=$(direct "$ffmpeg" -y -i "$scratch/clip.flv" $pieces -acodec aac -ac 2 -ab 128k "$scratch/d.mp4")

echo "probe..." >&2
probe_kodex=$(through_kodex "$(q "$ffmpeg") -i $(q "$scratch/clip.flv")"$' \t'"-y -f image2 -t 0.001 $(q "$scratch/k.bmp")" 1)
probe_direct=$(direct "$ffmpeg" -i "$scratch/clip.flv" -y -f image2 -t 0.001 "$scratch/d.bmp")

echo "trim..." >&2
segment="-vcodec msmpeg4v2 -b 500k -bt 600k -ac 2"
trim_late=$(through_kodex "$(q "$ffmpeg") -y -i $(q "$scratch/long.flv") -ss 1500 -t 10 $segment $(q "$scratch/late.avi")" 0)
trim_early=$(through_kodex "$(q "$ffmpeg") -y -i $(q "$scratch/long.flv") -ss 0 -t 10 $segment $(q "$scratch/early.avi")" 0)

printf 'overhead: kodex %ss, ffmpeg %ss, ratio %s (target <= 1.03)\n' "$job_kodex" "$job_direct" "$(ratio "$job_kodex" "$job_direct")"
printf 'probe:    kodex %ss, ffmpeg %ss, ratio %s (target <= 1.15)\n' "$probe_kodex" "$probe_direct" "$(ratio "$probe_kodex" "$probe_direct")"
printf 'trim:     at 25 min %ss, at 0 %ss, ratio %s (target <= 1.5)\n' "$trim_late" "$trim_early" "$(ratio "$trim_late" "$trim_early")"
