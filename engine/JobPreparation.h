// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/EncoderQuery.h"
#include "engine/OptionAdaptation.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

// Adapts the command to the installed encoder before the run. What adapting needs from the
// encoder (its codec list, kept in a cache; the source's size and frame rate, remembered
// from earlier runs) it asks without blocking the event loop, and it can be abandoned at any
// point.
class JobPreparation : public QObject
{
    Q_OBJECT

public:
    struct Encoder {
        // What to start; its file is read for the codec cache's key.
        EncoderChild::Program program;
        QList<int> passedDescriptors; // what the encoder opens by /proc/self/fd names
        // What it offers, when the caller knows that already: it is then not asked.
        std::optional<QSet<QByteArray>> offered = {};
    };

    struct Source {
        QString path; // as the command names it, for the memory of sources
        QString name; // the name the encoder opens it by
        std::optional<OptionAdaptation::SourceFacts> facts; // when already known
    };

    explicit JobPreparation(QObject* parent = nullptr);

    // ready() follows, at once when nothing needs asking.
    void start(const EncoderCommand& command, const Source& source, const Encoder& encoder,
               const QString& cacheFolder);
    // Ends what is under way; ready() does not follow.
    void abort();
    // What was learned of the source for adapting, for a log; empty when nothing was needed.
    const QString& sourceNote() const { return m_sourceNote; }
    // True when the source's facts were given or remembered, not read by this preparation.
    bool sourceWasKnown() const { return m_sourceWasKnown; }

Q_SIGNALS:
    void ready(const OptionAdaptation::Adapted& adapted);

private:
    void onEncoderList(const QByteArray& listing);
    void onSourceLog(const QByteArray& log);
    void adaptWith(const QSet<QByteArray>& encoders);
    void adaptWithSource(const OptionAdaptation::SourceFacts& facts, const QString& note);
    void finish(const OptionAdaptation::Adapted& adapted);

    // One query each: a process is not started again from its own end.
    EncoderQuery m_listQuery;
    EncoderQuery m_sourceQuery;
    bool m_running = false;
    EncoderCommand m_command;
    Source m_source;
    Encoder m_encoder;
    QString m_cacheFolder;
    QByteArray m_encoderKey;
    QSet<QByteArray> m_encoders;
    QString m_sourceNote;
    bool m_sourceWasKnown = false;
};
