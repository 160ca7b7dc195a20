#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a checker and passes only when it succeeds and has nothing to say: hints count too.
# Usage: silent.sh <checker> <arguments>...
set -uo pipefail
out=$("$@" 2>&1)
status=$?
if ((status != 0)) || [[ -n $out ]]; then
    printf '%s\n' "$out"
    exit 1
fi
