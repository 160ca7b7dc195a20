// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The selections a command builder reads, gathered from the option controls.
struct ConversionSettings {
    int outputType = -1;
    int videoFormat = -1;
    int frameSize = -1;
    QString widthText;
    QString heightText;
    QString bitrateText;
    int channels = -1;
};
