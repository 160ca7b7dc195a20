#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The engine's costs, each as a ratio measured in this one invocation, the two sides of a
# ratio run in turn so that both see the same machine load:
#   overhead: a 30 s clip converted through kodex, against the same (adapted) ffmpeg
#             command run directly on the same file              (target <= 1.02)
#   probe:    a kodex probe against the bare ffmpeg first-frame command (target <= 1.15)
#   trim:     a 10 s segment 25 minutes into a long, small source, against the same
#             segment at 0, both through kodex                    (target <= 1.5)
#   stop:     a stop request at kodex's endpoint to its "ok", against the same running
#             encoder ended directly by SIGTERM to its exit   (the window waits at most 3 s)
# Through kodex counts until its end report, when the window goes on. Beside each ratio the
# processor time ratio, which other work on the machine sways less. Then where the engine's
# own time goes: its start until it has connected to the window, and a kodex that finds no
# hand-off (its start-up and exit alone).
# Usage: bench/engine.sh [build folder] [runs] [clip seconds] [long source seconds]
# (needs python3, which plays the window's socket and keeps the time; ffmpeg is the one the
# build folder found; a long source under two minutes trims a one-second segment near its
# end instead, for a quick check that the script still runs)
set -euo pipefail

build=$(realpath "${1:-build}")
runs=${2:-15}
clip_seconds=${3:-30}
long_seconds=${4:-1560}
segment=$((long_seconds >= 120 ? 10 : 1))
late=$((long_seconds >= 120 ? long_seconds - 60 : long_seconds - segment - 1))
kodex=$build/bin/kodex
source "$(dirname "$0")/encoder-of-build.sh"
[[ -x $kodex ]] || { echo "missing $kodex: build the target kodex" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$HOME/Documents" "$XDG_RUNTIME_DIR" "$scratch/program"
chmod 700 "$XDG_RUNTIME_DIR"
# As the window runs it: kodex in its program folder (where the probe bitmaps go) and the
# encoder's private work copy in the documents folder; both sides run that same file.
cp "$kodex" "$scratch/program/kodex"
kodex=$scratch/program/kodex
install -m 700 "$ffmpeg" "$HOME/Documents/mp22.dll"
ffmpeg=$HOME/Documents/mp22.dll

echo "making media..." >&2
"$ffmpeg" -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine -t "$clip_seconds" \
    -c:v flv -c:a libmp3lame "$scratch/clip.flv"
"$ffmpeg" -v error -y -f lavfi -i testsrc=size=160x120:rate=10 -f lavfi -i sine=sample_rate=11025 \
    -t "$long_seconds" -c:v flv -b:v 60k -c:a libmp3lame -ar 11025 -ac 1 -b:a 16k "$scratch/long.flv"

python3 - "$kodex" "$ffmpeg" "$scratch" "$runs" "$late" "$segment" <<'PY'
import os, signal, socket, statistics, subprocess, sys, time

kodex, ffmpeg, scratch, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
late, segment = int(sys.argv[5]), int(sys.argv[6])
KEY = [0x4B, 0x6F, 0x64, 0x78]
folder = os.path.join(os.environ["XDG_RUNTIME_DIR"], "reelpress")
os.makedirs(folder, mode=0o700, exist_ok=True)
window = os.getpid()
server = socket.socket(socket.AF_UNIX)
server.bind(os.path.join(folder, "w%d" % window))
server.listen(1)

def encode(text):
    return "".join(chr(65 + (c + KEY[i % 4]) % 256 // 26) + chr(65 + (c + KEY[i % 4]) % 256 % 26)
                   for i, c in enumerate(text.encode()))

def q(path):
    return '"%s"' % path

phases = {"start": []}

def ended(process):
    """Waits for the process; its exit code and the processor seconds it and the children it
    waited for (kodex: its encoder) used."""
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return process.returncode, usage.ru_utime + usage.ru_stime

def hand_off(command, probe):
    handoff = os.path.join(os.environ["HOME"], "Documents", "kodexx.ini")
    with open(os.open(handoff, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w") as f:
        f.write("[Command]\r\nW=%d\r\nC=%s\r\nM=%s\r\n" % (window, encode(command), "1" if probe else "0"))

def through_kodex(command, probe):
    """Seconds from starting kodex on the hand-off to its end report, as the window runs it
    (the window goes on at the report; the engine's exit overlaps what follows), and the
    processor seconds of kodex and its encoder, exit included."""
    hand_off(command, probe)
    start = time.monotonic()
    engine = subprocess.Popen([kodex])
    peer, _ = server.accept()
    connected = time.monotonic()
    data = b""
    while chunk := peer.recv(4096):
        data += chunk
    elapsed = time.monotonic() - start
    code, cpu = ended(engine)
    if probe:
        phases["start"].append(connected - start)
    last = data.strip().split(b"\n")[-1]
    ok = last.startswith(b"1224 7003 ") and (int(last.split()[2]) > 0 if probe else last == b"1224 7003 0")
    if code != 0 or not ok:
        sys.exit("kodex run failed: exit %d, reports %r" % (code, data))
    return elapsed, cpu

def direct(arguments):
    start = time.monotonic()
    encoder = subprocess.Popen([ffmpeg] + arguments, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    code, cpu = ended(encoder)
    if code != 0:
        sys.exit("%s failed: exit %d" % (arguments, code))
    return time.monotonic() - start, cpu

def alone(program):
    handoff = os.path.join(os.environ["HOME"], "Documents", "kodexx.ini")
    if os.path.exists(handoff):
        os.remove(handoff)
    start = time.monotonic()
    subprocess.run([program], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return time.monotonic() - start

def stop_through_kodex(command):
    """Seconds from a stop request at kodex's endpoint to its answer, once the encoder runs."""
    hand_off(command, False)
    engine = subprocess.Popen([kodex])
    peer, _ = server.accept()
    data = b""
    while b"1224 7002 " not in data:
        chunk = peer.recv(4096)
        if not chunk:
            sys.exit("kodex ended before its first progress report: %r" % data)
        data += chunk
    stop = socket.socket(socket.AF_UNIX)
    stop.connect(os.path.join(folder, "kodex2"))
    start = time.monotonic()
    stop.sendall(b"1224 7001 0\n")
    answer = b""
    while not answer.endswith(b"\n"):
        chunk = stop.recv(64)
        if not chunk:
            break
        answer += chunk
    elapsed = time.monotonic() - start
    stop.close()
    while peer.recv(4096):
        pass
    peer.close()
    if engine.wait() != 0 or answer != b"ok\n":
        sys.exit("kodex stop failed: answer %r" % answer)
    return elapsed, 0

def stop_direct(arguments):
    """Seconds from SIGTERM to the exit of the encoder run directly, once it reports progress."""
    encoder = subprocess.Popen([ffmpeg] + arguments, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seen = b""
    while b"time=" not in seen:
        chunk = os.read(encoder.stderr.fileno(), 4096)
        if not chunk:
            sys.exit("the encoder ended before its first progress line")
        seen += chunk
    start = time.monotonic()
    encoder.send_signal(signal.SIGTERM)
    encoder.communicate()
    return time.monotonic() - start, 0

def compare(name, first, second, target):
    a, b, ca, cb = [], [], [], []
    for i in range(runs + 1):  # the first round warms caches and is not counted
        (x, cx), (y, cy) = first(), second()
        if i:
            a.append(x)
            b.append(y)
            ca.append(cx)
            cb.append(cy)
    ma, mb = statistics.median(a), statistics.median(b)
    # Each round's two sides ran back to back, under the same load: the ratio is the median
    # of the rounds' ratios, which a busy machine sways less than a ratio of medians. The
    # processor time, which other work sways less still, is shown beside it when measured.
    ratio = statistics.median(x / y for x, y in zip(a, b))
    cpu = ("; processor time ratio %.3f" % statistics.median(x / y for x, y in zip(ca, cb))
           if all(cb) else "")
    print("%-9s %.4fs against %.4fs, ratio %.3f (%s)%s" % (name + ":", ma, mb, ratio, target, cpu))

clip, long_ = os.path.join(scratch, "clip.flv"), os.path.join(scratch, "long.flv")
out = lambda name: os.path.join(scratch, name)
pieces = "-f mp4 -vcodec libxvid -b 1024k -bufsize 2500k -maxrate 2500k -g 250 -threads auto -s 320x240"
# The default job, "iPod (MPEG4)"; directly with the audio codec this ffmpeg has.
compare("overhead",
        lambda: through_kodex('%s -y -i %s %s -acodec libfaac -ac 2 -ab 128k %s'
                              % (q(ffmpeg), q(clip), pieces, q(out("k.mp4"))), False),
        lambda: direct(["-y", "-i", clip] + pieces.split() + ["-acodec", "aac", "-ac", "2", "-ab", "128k", out("d.mp4")]),
        "target <= 1.02")
bitmap = os.path.join(os.path.dirname(kodex), "1.bmp")
compare("probe",
        lambda: through_kodex('%s -i %s \t-y -f image2 -t 0.001 %s' % (q(ffmpeg), q(clip), q(bitmap)), True),
        lambda: direct(["-i", clip, "-y", "-f", "image2", "-t", "0.001", out("d.bmp")]),
        "target <= 1.15")
# Where the engine's part of a probe goes.
start_ms = 1000 * statistics.median(phases["start"])
bare = [alone(kodex) for _ in range(2 * runs + 1)][1:]
print("engine:   start to connected %.1f ms; start to exit with no hand-off %.1f ms"
      % (start_ms, 1000 * statistics.median(bare)))
options = "-vcodec msmpeg4v2 -b 500k -bt 600k -ac 2"
compare("trim",
        lambda: through_kodex('%s -y -i %s -ss %d -t %d %s %s' % (q(ffmpeg), q(long_), late, segment, options, q(out("late.avi"))), False),
        lambda: through_kodex('%s -y -i %s -ss 0 -t %d %s %s' % (q(ffmpeg), q(long_), segment, options, q(out("early.avi"))), False),
        "target <= 1.5")
# Stop: the looped source read in real time keeps the encoder busy until it is stopped.
looped = "-y -stream_loop -1 -re -i %s -t 600"
compare("stop",
        lambda: stop_through_kodex('%s %s %s -acodec libfaac -ac 2 -ab 128k %s'
                                   % (q(ffmpeg), looped % q(clip), pieces, q(out("ks.mp4")))),
        lambda: stop_direct((looped % clip).split() + pieces.split() + ["-acodec", "aac", "-ac", "2", "-ab", "128k", out("ds.mp4")]),
        "no target; the window waits at most 3 s for the answer")
PY
