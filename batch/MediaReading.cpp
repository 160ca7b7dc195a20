// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/MediaReading.h"

#include "batch/ReaderLink.h"
#include "contract/NativeName.h"

#include <QPointer>

#include <cerrno>
#include <cstring>

using namespace ReaderMessages;

MediaReading::MediaReading(QObject* parent) : QObject(parent) {}

MediaReading::~MediaReading()
{
    if (m_running && m_reader)
        m_reader->cancel(m_id);
}

void MediaReading::start(ReaderLink& reader, Work work, const QString& path, const QString& name,
                         int boundMs, int passed)
{
    m_reader = &reader;
    m_running = true;
    m_done = false;
    m_stopped = false;
    m_failure.clear();
    QPointer<MediaReading> self(this);
    m_id = reader.ask(
        work, NativeName::toBytes(path), boundMs,
        [self, name, work](const Answer& answer) {
            // A reading stopped has ended already.
            if (!self || !self->m_running || self->m_id != answer.id)
                return;
            self->m_failure = failureOf(answer, name, work);
            self->onAnswer(answer);
        },
        passed);
}

// Nothing waits on the reader's word: the reading is over for the program at once, and the
// reader ends its child (and ends with the program).
void MediaReading::stop()
{
    if (!m_running || !m_reader)
        return;
    m_reader->cancel(m_id);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_running)
                onAnswer({m_id, Ending::Cancelled, 0, QByteArray()});
        },
        Qt::QueuedConnection);
}

void MediaReading::release()
{
    if (m_running && m_reader)
        m_reader->go(m_id);
}

QString MediaReading::failureOf(const Answer& answer, const QString& name, Work work)
{
    // Only an output is read through; a source is probed or copied.
    const QString role = work == Work::Read ? QStringLiteral("output") : QStringLiteral("source");
    switch (answer.ending) {
    case Ending::Done:
    case Ending::NotCopied:
        return QString();
    case Ending::Cancelled:
        return QStringLiteral("stopped");
    case Ending::Signalled:
        return QStringLiteral("the reader of %1 ended by signal %2").arg(name).arg(answer.number);
    case Ending::TimedOut:
        return QStringLiteral("the reader of %1 gave no answer in %2 s")
            .arg(name)
            .arg(answer.number / 1000);
    case Ending::NotOpened:
        // As the engine tells a source it cannot open.
        if (answer.number == ENOENT)
            return QStringLiteral("the %1: %2 is missing").arg(role, name);
        return QStringLiteral("the %1: %2 cannot be opened: %3")
            .arg(role, name, QString::fromLocal8Bit(strerror(answer.number)));
    case Ending::NotRegular:
        return QStringLiteral("the %1 %2 is not a regular file").arg(role, name);
    case Ending::Failed:
        break;
    }
    // The libraries' words, as the encoder (made of them) would give them.
    return QStringLiteral("%1: %2 (the encoder reported an error)")
        .arg(name, QString::fromUtf8(answer.text));
}

void MediaReading::onAnswer(const Answer& answer)
{
    m_running = false;
    m_done = true;
    m_stopped = answer.ending == Ending::Cancelled;
    m_unopened = answer.ending == Ending::NotOpened || answer.ending == Ending::NotRegular;
    m_copyStarted = answer.copying;
    m_copied = answer.ending == Ending::Done && answer.copying;
    if (answer.ending == Ending::Done || answer.ending == Ending::NotCopied) {
        m_facts = parseFactsText(answer.text);
        m_outputFacts = parseFactsText(answer.text, "out-");
    }
    Q_EMIT finished();
}
