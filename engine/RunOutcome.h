// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// How one encoder run ended, as the end report and the run log tell it.
enum class RunOutcome {
    Succeeded,
    Stopped,       // ended on request
    WindowGone,    // ended because the window hung up first
    TimedOut,      // ended after its time bound
    NotStarted,    // the encoder could not be started
    Crashed,       // the encoder died of a signal
    EncoderFailed, // it exited with an error code
    WriteFailed,   // it said it could not write the output whole
    NoOutput,      // no output file, or an empty one
    WrongLength,   // the output is not about as long as the job
};

struct RunFacts {
    bool started = false;
    bool crashed = false;
    int exitCode = 0;
    bool outputWriteFailed = false; // the encoder said so, whatever its exit code
    bool stopRequested = false;
    bool timedOut = false;
    qint64 outputBytes = -1;             // -1: no output file
    std::optional<double> outputSeconds; // the encoder's own account of what it wrote
    std::optional<double> expectedSeconds;
};

namespace RunOutcomes
{

// The length a job's output should have: the trimmed part of the source, or all of it.
// Nothing when neither the source's length nor a trim is known.
std::optional<double> expectedSeconds(std::optional<double> sourceSeconds,
                                      std::optional<double> trimStart,
                                      std::optional<double> trimLength);

// Whether a written length is "about" the expected one.
bool aboutAsLong(double written, double expected);

RunOutcome decide(const RunFacts& facts);
// A probe succeeds when the encoder wrote a whole first-frame bitmap and told the
// source's length.
RunOutcome decideProbe(const RunFacts& facts, bool wholeBitmap,
                       std::optional<double> sourceSeconds);
// The probe's report: whole seconds, at least 1 for a readable source under a second.
int probeSeconds(double sourceSeconds);

QString describe(RunOutcome outcome);

} // namespace RunOutcomes
