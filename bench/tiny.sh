#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A benchmark at a tiny size, as CI runs it: it passes when the script ends well and prints
# at least the given number of ratio lines, each with a number; the figures are not judged.
# Usage: bench/tiny.sh <ratio lines> <script> [arguments...]
set -euo pipefail
expected=$1
shift
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" | tee "$out"
found=$(grep -c 'ratio' "$out" || true)
if ((found < expected)); then
    echo "expected $expected ratio lines from $1, found $found" >&2
    exit 1
fi
if grep 'ratio' "$out" | grep -Eqi 'nan|inf'; then
    echo "a ratio of $1 is not a number" >&2
    exit 1
fi
