#include "batch/MediaReading.h"

#include "batch/FileJob.h"
#include "contract/EncoderCommand.h"

#include <QFile>

MediaReading::MediaReading(QObject* parent) : QObject(parent)
{
    connect(&m_job, &EncoderJob::finished, this, &MediaReading::onFinished);
}

void MediaReading::start(const JobContext& context, const QString& path)
{
    // Its first video and sound copied to the null format, which writes nothing: no file is
    // made or touched. Without metadata the log's last lines keep the streams.
    QList<QByteArray> words{QFile::encodeName(context.encoder), "-i", QFile::encodeName(path)};
    words += QByteArray("-map 0:v:0? -map 0:a:0? -c copy -map_metadata -1 -fflags +bitexact "
                        "-f null -")
                 .split(' ');
    QString refusal;
    const EncoderCommand command = EncoderCommand::fromWords(words, &refusal);
    if (refusal.isEmpty())
        refusal = m_job.start({command, kEncoderName, EncoderJob::Kind::Conversion,
                               context.workFolder, std::nullopt, kBoundMs},
                              context.encoderFile->duplicate());
    if (!refusal.isEmpty()) {
        m_failure = refusal;
        m_done = true;
        QMetaObject::invokeMethod(this, &MediaReading::finished, Qt::QueuedConnection);
        return;
    }
    m_running = true;
}

void MediaReading::stop()
{
    if (m_running)
        m_job.stop();
}

void MediaReading::onFinished()
{
    m_running = false;
    m_done = true;
    // Nothing is written, so a reading that ends well ends without output.
    const RunOutcome outcome = m_job.result().outcome;
    m_facts = streamsOfReading(m_job.report().lastLines());
    m_facts.headerSeconds = m_job.report().inputSeconds();
    const bool readThrough = outcome == RunOutcome::NoOutput ||
                             outcome == RunOutcome::WrongLength || outcome == RunOutcome::Succeeded;
    if (!readThrough)
        m_failure = m_job.result().reason;
    Q_EMIT finished();
}
