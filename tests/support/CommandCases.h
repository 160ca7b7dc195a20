// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profiles/ConversionSettings.h"
#include "profiles/JobRow.h"

// What the command builders are given in the tables of cases: the option controls as their
// texts read, and a job's row.

inline ConversionSettings settingsOf(int outputType, int videoFormat, int frameSize,
                                     const char* width, const char* height, const char* bitrate,
                                     int channels)
{
    return {outputType,
            videoFormat,
            frameSize,
            QString::fromLatin1(width),
            QString::fromLatin1(height),
            QString::fromLatin1(bitrate),
            channels};
}

// A two-minute source converted whole.
inline const JobRow kUntrimmed{QStringLiteral("120"), QStringLiteral("0"), QStringLiteral("120")};
