// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/StreamBitrates.h"

EncoderCommand withStreamBitrates(EncoderCommand command)
{
    // Only the output options' names change, and each keeps its place, so a parsed command still
    // renders with its original spacing.
    for (EncoderOption& option : command.outputOptions) {
        if (option.name == "-b")
            option.name = "-b:v";
        else if (option.name == "-ab")
            option.name = "-b:a";
    }
    return command;
}
