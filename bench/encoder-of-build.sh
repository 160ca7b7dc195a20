# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the benchmark scripts once $build is set: sets $ffmpeg to the encoder that CMake's
# find_program chose for that build folder (REEL_FFMPEG in its cache), the one its encoder
# image holds and its tests run, rather than whichever ffmpeg comes first on PATH.
ffmpeg=$(sed -n 's/^REEL_FFMPEG:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[[ -x $ffmpeg ]] || { echo "no REEL_FFMPEG in $build/CMakeCache.txt: configure $build first" >&2; exit 1; }
