// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ProgressReader.h"

QList<int> ProgressReader::feed(const QByteArray& bytes)
{
    QList<int> risen;
    for (const QByteArray& line : m_lines.feed(bytes)) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == "progress") {
            m_ended = value == "end";
            continue;
        }
        if (key != "out_time_us")
            continue;
        bool ok = false;
        const qint64 us = value.toLongLong(&ok); // "N/A" before anything was written
        if (!ok)
            continue;
        m_outTimeUs = qMax<qint64>(0, us);
        // Capped before the comparison: past the int range nothing rises again.
        const int seconds = int(qMin<qint64>(*m_outTimeUs / 1000000, 0x7fffffff));
        if (seconds > m_reported) {
            m_reported = seconds;
            risen.append(m_reported);
        }
    }
    return risen;
}
