// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/MediaFacts.h"
#include "batch/ReaderMessages.h"

#include <QObject>
#include <QString>

class ReaderLink;

// One file's reading by the batch's reader (a probe, a read-through or a copy), told in the
// user's words: the facts, or why there are none.
class MediaReading : public QObject
{
    Q_OBJECT

public:
    explicit MediaReading(QObject* parent = nullptr);
    ~MediaReading() override;

    // name: the file as the user knows it, for a reason. passed: the output's descriptor of
    // a copy, or of a read-through of the output, which then reads it rather than path. finished()
    // follows from the event loop.
    void start(ReaderLink& reader, ReaderMessages::Work work, const QString& path,
               const QString& name, int boundMs, int passed = -1);
    // finished() follows.
    void stop();
    // A held copy (Work::HeldCopy) copies once its source is read.
    void release();

    bool running() const { return m_running; }
    // Whether a reading has ended.
    bool done() const { return m_done; }
    bool stopped() const { return m_stopped; }
    // Meaningful after finished(): empty when the file was read.
    const QString& failure() const { return m_failure; }
    // The file itself could not be opened (the failure names it by its role).
    bool unopened() const { return m_unopened; }
    // A copy had read its source and started copying: its failure is the copy's.
    bool copyStarted() const { return m_copyStarted; }
    // A copy's source was read and copied; without a failure, it was read alone, since MP4
    // does not take its streams as they are.
    bool copied() const { return m_copied; }
    const MediaFacts& facts() const { return m_facts; }
    // A copy's output, as its packets were written.
    const MediaFacts& outputFacts() const { return m_outputFacts; }

    // Why a reader's answer gives no facts, in the user's words; empty when it gives some.
    // name is the source's, or the output's for a reading through (Work::Read).
    static QString failureOf(const ReaderMessages::Answer& answer, const QString& name,
                             ReaderMessages::Work work);

Q_SIGNALS:
    void finished();

private:
    void onAnswer(const ReaderMessages::Answer& answer);

    ReaderLink* m_reader = nullptr;
    quint32 m_id = 0;
    bool m_running = false;
    bool m_done = false;
    bool m_stopped = false;
    bool m_unopened = false;
    bool m_copyStarted = false;
    bool m_copied = false;
    QString m_failure;
    MediaFacts m_facts;
    MediaFacts m_outputFacts;
};
