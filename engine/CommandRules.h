// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contract/EncoderCommand.h"

#include <QString>

// The kind of command the engine runs: the one the window's builders and probe make. It reads
// its one input and writes its one output, both absolute paths; every option is one of those
// the builders or the engine's own adaptation write, and none names another file, a device or
// a filter source. A probe writes one picture and nothing else.
namespace CommandRules
{

// The container the encoder picks by an output's ending, for the endings the window names
// outputs with; empty for any other.
QByteArray containerOf(const QByteArray& output);

// Why the command is not of that kind, in one line; empty when it is.
QString refusal(const EncoderCommand& command, bool probe);

} // namespace CommandRules
