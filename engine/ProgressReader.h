// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contract/EngineProtocol.h"

#include <QByteArray>
#include <QList>
#include <optional>

// Reads the encoder's machine-readable progress ("key=value" lines, "-progress pipe:1") and
// tells when the whole seconds written so far rise. Partial lines wait for their end.
class ProgressReader
{
public:
    // The whole seconds reached in this input, each higher than the one before.
    QList<int> feed(const QByteArray& bytes);

    // The output time of the last report, in microseconds; nothing until one was a number.
    std::optional<qint64> outTimeUs() const { return m_outTimeUs; }
    // True once the encoder said its progress ended.
    bool ended() const { return m_ended; }

private:
    LineBuffer m_lines;
    std::optional<qint64> m_outTimeUs;
    int m_reported = 0;
    bool m_ended = false;
};
