// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/EngineProtocol.h"

namespace EngineProtocol
{

// Converts channel messages to lines and back, and gathers raw bytes into such lines.
// LineBuffer::feed returns lines without their ends, in the form parseMessage takes. Its state
// outlasts a call, so one stream needs one buffer of its own.
QByteArray formatMessage(const Message& message)
{
    return QByteArray::number(WM_ENGINE) + ' ' + QByteArray::number(message.code) + ' ' +
           QByteArray::number(message.value) + '\n';
}

std::optional<Message> parseMessage(const QByteArray& line)
{
    // Exactly one blank may stand between the numbers: "1224  7002 5" with two splits into four
    // parts and is refused.
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() != 3)
        return std::nullopt;
    bool okCode = false, okW = false, okL = false;
    const int code = parts[0].toInt(&okCode);
    const int w = parts[1].toInt(&okW);
    const int l = parts[2].toInt(&okL);
    if (!okCode || !okW || !okL || code != WM_ENGINE)
        return std::nullopt;
    return Message{w, l};
}

QByteArray windowEndpointName(int windowNumber)
{
    return 'w' + QByteArray::number(windowNumber);
}

} // namespace EngineProtocol

QList<QByteArray> LineBuffer::feed(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    for (char c : bytes) {
        if (c == '\n') {
            if (!m_discarding) {
                if (m_pending.endsWith('\r'))
                    m_pending.chop(1);
                lines.append(m_pending);
            }
            m_pending.clear();
            m_discarding = false;
            continue;
        }
        if (m_discarding)
            continue;
        // With the limit at 256, a line of 256 bytes passes and the 257th byte drops it; a "\r"
        // before the line end counts too.
        if (m_pending.size() >= m_maxLineLength) {
            m_pending.clear();
            m_discarding = true;
            continue;
        }
        m_pending += c;
    }
    return lines;
}
