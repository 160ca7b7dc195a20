// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

struct JobRow;

// Option rules every command builder shares. Each option text is empty or begins with
// its own blank.

// The kbit/s a bitrate entry such as "1024 kbits/s" stands for; 0 without a leading number.
int BitrateValue(const QString& bitrateText);

// " -s <W>x<H>" for a width of 11..2499 and a height of 11..1999, otherwise empty.
QByteArray SizeOption(const QString& widthText, const QString& heightText);

// " -ss <start> -t <length>" for a trimmed job; empty when the job starts at 0 and its end
// text is the duration text, which marks a job that was never trimmed.
QByteArray TrimOption(const JobRow& row);
