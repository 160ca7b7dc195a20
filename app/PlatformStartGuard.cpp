// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PlatformStartGuard.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace
{

QByteArray firstLine(const QString& text)
{
    return text.section(QLatin1Char('\n'), 0, 0).trimmed().toLocal8Bit();
}

struct HeldMessage {
    QByteArray category;
    QByteArray text;
    QByteArray formatted;
};

// Qt's message handler is one plain function for the whole process, so what it holds back
// between two messages can only be kept here.
QList<HeldMessage>& heldMessages()
{
    static QList<HeldMessage> messages;
    return messages;
}

// The plugin loader's own complaint only repeats that the platform failed; the platform's
// message before it says why.
QByteArray reasonOf(const QList<HeldMessage>& held, const QString& fatal)
{
    for (auto it = held.crbegin(); it != held.crend(); ++it) {
        if (it->category != "qt.qpa.plugin")
            return it->text;
    }
    return firstLine(fatal);
}

void onStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QList<HeldMessage>& held = heldMessages();
    if (type != QtFatalMsg) {
        // Held back until the start is over: a failed start shows only its reason.
        held.append({QByteArray(context.category), firstLine(message),
                     qFormatLogMessage(type, context, message).toLocal8Bit()});
        return;
    }
    const QByteArray reason = reasonOf(held, message);
    std::fprintf(stderr, "reelpress: cannot open a window: %s\n", reason.constData());
    std::fflush(stderr);
    std::_Exit(PlatformStartGuard::kExitStatus);
}

} // namespace

PlatformStartGuard::PlatformStartGuard() : m_previous(qInstallMessageHandler(onStartMessage)) {}

PlatformStartGuard::~PlatformStartGuard()
{
    qInstallMessageHandler(m_previous);
    for (const HeldMessage& message : std::as_const(heldMessages()))
        std::fprintf(stderr, "%s\n", message.formatted.constData());
    heldMessages().clear();
}
