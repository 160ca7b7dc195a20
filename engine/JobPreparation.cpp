// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/JobPreparation.h"

#include "engine/EncoderList.h"
#include "engine/EncoderReport.h"
#include "engine/SourceMemory.h"

namespace
{

// Adapts an encoder command in up to two stages, asking the encoder only for what is still
// unknown. start() settles the codec list, from the caller, the cache or a query, and hands it to
// adaptWith(). That adapts once, and fetches the source's facts only if the result asks for them.
// The paths that are not aborted meet in finish(), which emits ready(), possibly before start()
// has returned. The running flag ties the stages together: query results that arrive while it is
// off are dropped.
QString describe(const OptionAdaptation::SourceFacts& facts)
{
    if (!facts.size)
        return QStringLiteral("no picture found");
    return QStringLiteral("%1x%2, %3 fps, sample aspect %4")
        .arg(facts.size->width)
        .arg(facts.size->height)
        .arg(facts.frameRate ? QString::number(*facts.frameRate) : QStringLiteral("?"))
        .arg(facts.sampleAspect);
}

} // namespace

JobPreparation::JobPreparation(QObject* parent) : QObject(parent)
{
    connect(&m_listQuery, &EncoderQuery::finished, this, &JobPreparation::onEncoderList);
    connect(&m_sourceQuery, &EncoderQuery::finished, this, &JobPreparation::onSourceLog);
}

void JobPreparation::start(const EncoderCommand& command, const Source& source,
                           const Encoder& encoder, const QString& cacheFolder)
{
    m_command = command;
    m_source = source;
    m_encoder = encoder;
    m_cacheFolder = cacheFolder;
    m_sourceNote.clear();
    m_sourceWasKnown = source.facts.has_value();
    m_running = true;
    // The list matters only for a few codecs; for other commands an empty set does, and no process
    // is started.
    if (!OptionAdaptation::needsEncoderList(command)) {
        adaptWith({});
        return;
    }
    if (encoder.offered) {
        adaptWith(*encoder.offered);
        return;
    }
    // The key is taken from the opened descriptor, so it belongs to the program that will run,
    // whatever its path names by now.
    m_encoderKey = EncoderList::contentKey(encoder.program.descriptor);
    if (const auto cached = EncoderList::readCache(cacheFolder, m_encoderKey)) {
        adaptWith(*cached);
        return;
    }
    m_listQuery.start(encoder.program,
                      {QStringLiteral("-hide_banner"), QStringLiteral("-encoders")},
                      EncoderQuery::Channel::Output, encoder.passedDescriptors);
}

void JobPreparation::abort()
{
    m_listQuery.abort();
    m_sourceQuery.abort();
    // With the flag off, a finished() that still arrives from either query is ignored and ready()
    // stays silent.
    m_running = false;
}

void JobPreparation::onEncoderList(const QByteArray& listing)
{
    if (!m_running)
        return;
    const QSet<QByteArray> names = EncoderList::parseListing(listing);
    // An empty listing is not cached, or one failed query would hide the codecs from later runs
    // too. This run still goes on with the empty set, so libxvid, for one, becomes mpeg4.
    if (!names.isEmpty() && !m_encoderKey.isEmpty())
        EncoderList::writeCache(m_cacheFolder, m_encoderKey, names);
    adaptWith(names);
}

void JobPreparation::onSourceLog(const QByteArray& log)
{
    if (!m_running)
        return;
    EncoderReport report;
    for (const QByteArray& line : log.split('\n'))
        report.addLine(line);
    const OptionAdaptation::SourceFacts facts = report.sourceFacts();
    adaptWithSource(facts, describe(facts));
}

void JobPreparation::adaptWith(const QSet<QByteArray>& encoders)
{
    m_encoders = encoders;
    if (m_source.facts) {
        finish(OptionAdaptation::adapt(m_command, encoders, *m_source.facts));
        return;
    }
    // A first pass without facts shows whether they matter: "-vcodec h263" without "-s" sets
    // needsSource, while plain libx264 without "-s" just gets the even-size filter. With no name
    // to open the source by, this pass is the final result.
    const OptionAdaptation::Adapted adapted = OptionAdaptation::adapt(m_command, encoders);
    if (!adapted.needsSource || m_source.name.isEmpty()) {
        finish(adapted);
        return;
    }
    // A probe comes before every conversion of a source: what it read spares a run here.
    if (const auto remembered = SourceMemory::recallFile(m_cacheFolder, m_source.path)) {
        m_sourceWasKnown = true;
        adaptWithSource(*remembered, describe(*remembered) + QStringLiteral(" (remembered)"));
        return;
    }
    // No output is given, so the encoder just logs what it finds in the input; onSourceLog() reads
    // the facts from that log.
    m_sourceQuery.start(m_encoder.program,
                        {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                         QStringLiteral("-loglevel"), QStringLiteral("level+info"),
                         QStringLiteral("-i"), m_source.name},
                        EncoderQuery::Channel::Log, m_encoder.passedDescriptors);
}

void JobPreparation::adaptWithSource(const OptionAdaptation::SourceFacts& facts,
                                     const QString& note)
{
    m_sourceNote = note;
    finish(OptionAdaptation::adapt(m_command, m_encoders, facts));
}

void JobPreparation::finish(const OptionAdaptation::Adapted& adapted)
{
    // Cleared before the signal, so that a slot calling start() again does not have its new run
    // marked as ended.
    m_running = false;
    Q_EMIT ready(adapted);
}
