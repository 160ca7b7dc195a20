// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunOutcome.h"

#include <cmath>

namespace RunOutcomes
{

std::optional<double> expectedSeconds(std::optional<double> sourceSeconds,
                                      std::optional<double> trimStart,
                                      std::optional<double> trimLength)
{
    if (!trimLength)
        return sourceSeconds;
    if (!sourceSeconds)
        return trimLength;
    return qMax(0.0, qMin(*trimLength, *sourceSeconds - trimStart.value_or(0)));
}

bool aboutAsLong(double written, double expected)
{
    // Encoders end a stream on a frame or audio packet boundary, so allow a little either way.
    return std::fabs(written - expected) <= qMax(0.5, expected * 0.03);
}

namespace
{

// What the encoder process itself says, before its output is looked at.
std::optional<RunOutcome> processOutcome(const RunFacts& f)
{
    if (f.stopRequested)
        return RunOutcome::Stopped;
    if (f.timedOut)
        return RunOutcome::TimedOut;
    if (!f.started)
        return RunOutcome::NotStarted;
    if (f.crashed)
        return RunOutcome::Crashed;
    if (f.exitCode != 0)
        return RunOutcome::EncoderFailed;
    // Some encoders end with success after a failed write: the file is cut short all the same.
    if (f.outputWriteFailed)
        return RunOutcome::WriteFailed;
    return std::nullopt;
}

} // namespace

RunOutcome decide(const RunFacts& f)
{
    if (const std::optional<RunOutcome> ended = processOutcome(f))
        return *ended;
    if (f.outputBytes <= 0)
        return RunOutcome::NoOutput;
    // Nothing written at all, or nothing there to convert, is no conversion.
    if (!f.outputSeconds || *f.outputSeconds <= 0 || (f.expectedSeconds && *f.expectedSeconds <= 0))
        return RunOutcome::WrongLength;
    if (f.expectedSeconds && !aboutAsLong(*f.outputSeconds, *f.expectedSeconds))
        return RunOutcome::WrongLength;
    return RunOutcome::Succeeded;
}

RunOutcome decideProbe(const RunFacts& f, bool wholeBitmap, std::optional<double> sourceSeconds)
{
    if (const std::optional<RunOutcome> ended = processOutcome(f))
        return *ended;
    if (!wholeBitmap)
        return RunOutcome::NoOutput;
    if (!sourceSeconds || *sourceSeconds < 0)
        return RunOutcome::WrongLength;
    return RunOutcome::Succeeded;
}

int probeSeconds(double sourceSeconds)
{
    return int(qBound(1.0, std::floor(sourceSeconds), double(0x7fffffff)));
}

QString describe(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Succeeded:
        return QStringLiteral("succeeded");
    case RunOutcome::Stopped:
        return QStringLiteral("stopped on request");
    case RunOutcome::WindowGone:
        return QStringLiteral("ended: the window went away");
    case RunOutcome::TimedOut:
        return QStringLiteral("ended: the encoder ran past its time bound");
    case RunOutcome::NotStarted:
        return QStringLiteral("the encoder could not be started");
    case RunOutcome::Crashed:
        return QStringLiteral("the encoder crashed");
    case RunOutcome::EncoderFailed:
        return QStringLiteral("the encoder reported an error");
    case RunOutcome::WriteFailed:
        return QStringLiteral("the output could not be written whole");
    case RunOutcome::NoOutput:
        return QStringLiteral("no output was written");
    case RunOutcome::WrongLength:
        return QStringLiteral("the output is not as long as the job");
    }
    return {};
}

} // namespace RunOutcomes
