// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contract/EncoderCommand.h"

// A command with its bitrates named per stream: "-b" becomes "-b:v" and "-ab" "-b:a", which the
// encoder reads the same way without warning that "-b" is ambiguous. The input and the output
// are never changed.
EncoderCommand withStreamBitrates(EncoderCommand command);
