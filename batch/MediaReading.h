#pragma once

#include "batch/MediaFacts.h"
#include "engine/EncoderJob.h"

#include <QObject>
#include <QString>

struct JobContext;

// Reads a media file through with the batch's encoder, every packet copied to nowhere: its
// streams, the length it gives for itself and how far its packets really reach. A file that
// cannot be read through fails with the encoder's reason.
class MediaReading : public QObject
{
    Q_OBJECT

public:
    static constexpr int kBoundMs = 10 * 60 * 1000;

    explicit MediaReading(QObject* parent = nullptr);

    void start(const JobContext& context, const QString& path);
    // finished() follows.
    void stop();

    // Whether a reading has ended.
    bool done() const { return m_done; }
    // Meaningful after finished(): empty when the file was read through.
    const QString& failure() const { return m_failure; }
    const MediaFacts& facts() const { return m_facts; }

Q_SIGNALS:
    void finished();

private:
    void onFinished();

    EncoderJob m_job;
    bool m_running = false;
    bool m_done = false;
    QString m_failure;
    MediaFacts m_facts;
};
