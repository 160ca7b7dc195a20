// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/ProfileChoice.h"
#include "batch/SourceOrder.h"
#include "sources/TrimRange.h"

#include <QString>
#include <QStringList>
#include <optional>

// What the command line of reelpress-batch asks for.
struct BatchOptions {
    QStringList paths; // files, and folders searched for .flv files
    bool recursive = false;
    int jobs = 0; // 0: one per processor core
    ProfileChoice profile;
    // MP4 "Same as source": the profile is MP4's, the streams copied where they can be.
    bool copyStreams = false;
    std::optional<ConversionSettings> fallback; // for sources a copy cannot take
    QString fallbackName;
    std::optional<TrimRange> trim;
    QString trimText;     // as given, for the commands of a job script
    QString fallbackText; // as given
    QString outputFolder; // empty: the current folder
    bool json = false;
    bool printCommands = false;
    QString encoderName; // what printed commands name as the encoder
    bool quiet = false;  // only errors on standard error
    bool check = false;  // check the outputs of printed commands instead of converting
    bool removeBroken = false;
    bool keepTree = false; // outputs at their sources' paths below the output folder
    bool resume = false;   // outputs that pass the check are not made again
    std::optional<Shard> shard;
    bool print0 = false; // printed commands end with NUL instead of a line break
    bool slurmScript = false;
    int shardCount = 0; // tasks of the job script; 0: from the number of files
    bool listProfiles = false;
    bool help = false;
    bool version = false;
};

struct ParsedArguments {
    BatchOptions options;
    QString error; // bad usage
};

// arguments: the program's arguments, its own name first.
ParsedArguments parseBatchArguments(const QStringList& arguments);

// The --help text.
QString batchUsage();
// The --version text.
QString batchVersion();

// "hh:mm:ss-hh:mm:ss" (hours of any length, minutes and seconds below 60) with the end after
// the start; nothing for anything else.
std::optional<TrimRange> parseTrim(const QString& text);
