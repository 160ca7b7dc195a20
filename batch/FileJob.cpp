// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/FileJob.h"

#include "batch/PrintedCommands.h"
#include "batch/ReaderLink.h"
#include "batch/StreamBitrates.h"
#include "batch/StreamCopy.h"
#include "contract/EncoderCommand.h"
#include "contract/EngineProtocol.h"
#include "contract/NativeName.h"
#include "contract/NativePath.h"
#include "contract/OutputClaim.h"
#include "profiles/CommandBuilders.h"
#include "profiles/JobRow.h"
#include "profiles/ProfileCatalogue.h"

#include <QFileInfo>

#include <utility>

#include <unistd.h>

namespace
{

JobRow jobRow(int duration, const std::optional<TrimRange>& trim)
{
    const QString length = QString::number(duration);
    if (!trim)
        return {length, QStringLiteral("0"), length};
    const TrimRange range = correctedTrim(trim->start, trim->end, duration);
    return {length, QString::number(range.start), QString::number(range.end)};
}

} // namespace

FileJob::FileJob(const JobContext& context, QString source, QString output,
                 std::unique_ptr<OutputClaim> claim, QString claimFailure, QObject* parent)
    : QObject(parent), m_context(context), m_source(std::move(source)), m_output(std::move(output)),
      m_claim(std::move(claim)), m_claimFailure(std::move(claimFailure))
{
    connect(&m_conversion, &EncoderJob::progressed, this, [this](int seconds) {
        m_position = seconds;
        Q_EMIT progressed();
    });
    connect(&m_conversion, &EncoderJob::finished, this, &FileJob::onConverted);
    connect(&m_sourceReading, &MediaReading::finished, this, &FileJob::onProbed);
    connect(&m_copy, &MediaReading::finished, this, &FileJob::onCopied);
    connect(&m_outputReading, &MediaReading::finished, this, &FileJob::onOutputRead);
}

FileJob::~FileJob() = default;

// As a run's end would, from the event loop.
void FileJob::failSoon(const QString& reason)
{
    QMetaObject::invokeMethod(
        this, [this, reason] { finish(FileResult::Status::Failed, reason); }, Qt::QueuedConnection);
}

void FileJob::start()
{
    m_clock.start();
    if (m_context.checkOnly)
        return checkPrinted();
    if (!m_context.printOnly && !m_claim)
        return failSoon(m_claimFailure);
    // A whole copy reads its source once, for its facts and its packets; any other source
    // is probed as the window probes it.
    if (m_context.copyStreams && !m_context.printOnly && !m_context.trim)
        return startCopy();
    startProbe();
}

void FileJob::inTurn(std::function<void()> work)
{
    if (m_hasTurn || m_context.printOnly)
        return work();
    m_phase = Phase::Waiting;
    const bool asked = bool(m_turnWork);
    m_turnWork = std::move(work);
    if (!asked)
        Q_EMIT turnWanted();
}

// The work starts from the event loop, not inside the run's handing out of turns.
void FileJob::giveTurn()
{
    m_hasTurn = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_turnWork)
                std::exchange(m_turnWork, {})();
        },
        Qt::QueuedConnection);
}

void FileJob::endTurn()
{
    if (!std::exchange(m_hasTurn, false))
        return;
    Q_EMIT turnEnded();
}

void FileJob::startProbe()
{
    m_phase = Phase::Probing;
    m_sourceReading.start(*m_context.reader, ReaderMessages::Work::Probe, m_source, m_source,
                          EngineProtocol::kProbeEncoderBoundMs);
}

// Bound as a probe until the reader has the source's facts. Started before the file's turn,
// the copy reads its source, then waits to write until the turn comes.
void FileJob::startCopy()
{
    const bool held = !m_hasTurn;
    m_copy.start(*m_context.reader,
                 held ? ReaderMessages::Work::HeldCopy : ReaderMessages::Work::Copy, m_source,
                 m_source, EngineProtocol::kProbeEncoderBoundMs, m_claim->descriptor());
    inTurn([this, held] {
        m_phase = Phase::Converting;
        Q_EMIT progressed();
        if (held)
            m_copy.release();
    });
}

// The seconds to convert, of a source whose length is known.
void FileJob::learnLength(const MediaFacts& source)
{
    m_row = jobRow(RunOutcomes::probeSeconds(*source.headerSeconds), m_context.trim);
    m_length = m_row.endText.toInt() - m_row.startText.toInt();
}

// Whatever runs is stopped, and its end ends the file; a reading not running and a
// conversion not started stay as they are.
void FileJob::stop()
{
    m_stopRequested = true;
    m_turnWork = {};
    m_sourceReading.stop();
    m_copy.stop();
    m_outputReading.stop();
    if (m_conversionStarted)
        m_conversion.stop();
}

void FileJob::onProbed()
{
    if (m_stopRequested || m_sourceReading.stopped())
        return finish(FileResult::Status::Stopped, QStringLiteral("stopped"));
    if (!m_sourceReading.failure().isEmpty())
        return finish(FileResult::Status::Failed,
                      QStringLiteral("not readable: ") + m_sourceReading.failure());
    const MediaFacts& source = m_sourceReading.facts();
    if (!source.headerSeconds) {
        // A picture or a stream read as something that is no video with a length.
        QString reason = QStringLiteral("not readable: the source tells no length");
        if (!source.format.isEmpty())
            reason += QStringLiteral(" (read as %1)").arg(QString::fromUtf8(source.format));
        return finish(FileResult::Status::Failed, reason);
    }
    if (m_context.checkOnly)
        return startChecking(m_output);

    learnLength(source);
    // A copy depends on the source's streams.
    if (m_context.copyStreams)
        return onSourceKnown();
    startConversion({});
}

void FileJob::onSourceKnown()
{
    const MediaFacts& source = m_sourceReading.facts();
    if (!StreamCopy::refusal(source).isEmpty()) {
        if (!m_context.fallback)
            return finish(FileResult::Status::Failed, StreamCopy::refusal(source));
        m_result.fallback = m_context.fallbackName;
        return startConversion({});
    }
    const bool part = m_row.startText.toInt() > 0 || m_row.endText != m_row.durationText;
    if (part)
        m_result.trim = QStringLiteral("key frames");
    // Packets into MP4 need no encoder; a cut at key frames and new sound do. A copy the
    // reader found it could not make after all is the encoder's.
    if (!m_context.printOnly && !part && StreamCopy::copiesSound(source) && !m_copy.done())
        return startCopy();
    startConversion(StreamCopy::options(source, m_row, m_source, writtenPath()));
}

// Every conversion writes the output's hidden claimed name: a run through its claim, a
// printed command by itself.
QString FileJob::writtenPath() const
{
    return m_claim ? m_claim->temporaryPath() : OutputClaim::temporaryPathOf(m_output);
}

// options: empty for the profile's own command. Started before the file's turn, the encoder
// waits loaded until the turn comes.
void FileJob::startConversion(const QList<QByteArray>& options)
{
    QString why;
    EncoderCommand command;
    if (options.isEmpty()) {
        const ConversionSettings& settings =
            m_result.fallback.isEmpty() ? m_context.settings : *m_context.fallback;
        command = withStreamBitrates(EncoderCommand::parse(
            buildConversionCommand(settings, m_row, m_context.encoder, m_source, writtenPath()),
            &why));
    } else {
        command = EncoderCommand::fromWords(
            QList<QByteArray>{NativeName::toBytes(m_context.encoder)} + options, &why);
    }
    if (!why.isEmpty())
        return finish(FileResult::Status::Failed, QStringLiteral("the profile gives no command"));
    EncoderJob::Setup setup{command,
                            kEncoderName,
                            EncoderJob::Kind::Conversion,
                            QString(),
                            m_sourceReading.facts().picture,
                            0,
                            !m_context.printOnly};
    // The user knows the output by its own name, not by its claim's.
    setup.encoders = m_context.encoders;
    if (m_claim) {
        setup.userNames.append({m_claim->temporaryPath(), m_output});
        setup.outputDescriptor = m_claim->descriptor();
    }
    setup.held = !m_hasTurn && !m_context.printOnly;
    if (const QString refusal = m_conversion.start(setup, m_context.encoderFile->duplicate());
        !refusal.isEmpty())
        return finish(FileResult::Status::Failed, refusal);
    m_conversionStarted = true;
    inTurn([this] {
        m_phase = Phase::Converting;
        if (!m_context.printOnly)
            Q_EMIT progressed();
        m_conversion.release();
    });
}

void FileJob::onConverted()
{
    if (m_stopRequested)
        return finish(FileResult::Status::Stopped, QStringLiteral("stopped"));
    if (m_context.printOnly) {
        // A scheduler's log gets the encoder's messages without its running statistics.
        QStringList printed{m_context.printedEncoder, QStringLiteral("-hide_banner"),
                            QStringLiteral("-nostdin"), QStringLiteral("-nostats")};
        for (const QByteArray& option : m_conversion.adaptedCommand().arguments())
            printed << NativeName::toText(option);
        m_result.command = PrintedCommands::line(printed, m_output);
        return finish(FileResult::Status::Printed);
    }
    const EncoderJob::Result conversion = m_conversion.result();
    // A broken file never takes the output's name: the claim's file goes when the job ends.
    if (conversion.outcome != RunOutcome::Succeeded)
        return finish(FileResult::Status::Failed, conversion.reason);
    m_position = m_length;
    // The check reads what is written: the next file may encode meanwhile.
    endTurn();
    startChecking(m_claim->temporaryPath(), m_claim->descriptor());
}

void FileJob::onCopied()
{
    // A held copy that ended before its turn came needs it no more for itself.
    m_turnWork = {};
    if (m_stopRequested || m_copy.stopped())
        return finish(FileResult::Status::Stopped, QStringLiteral("stopped"));
    // Until the copying starts, the reading is the source's probe.
    if (!m_copy.failure().isEmpty())
        return finish(FileResult::Status::Failed,
                      m_copy.copyStarted() ? m_copy.failure()
                                           : QStringLiteral("not readable: ") + m_copy.failure());
    // A source MP4 takes only converted, or with no length: as after a probe.
    if (!m_copy.copied() || !m_copy.facts().headerSeconds)
        return startProbe();
    const MediaFacts& source = m_copy.facts();
    learnLength(source);
    m_position = m_length;
    // Everything is written: the next file may copy while this one is put in place.
    endTurn();
    m_phase = Phase::Checking;
    // The copy read its source through and wrote every packet it reports.
    endCheck(outputProblem(source, m_copy.outputFacts(), expectedSeconds(source), true));
}

void FileJob::startChecking(const QString& output, int descriptor)
{
    m_phase = Phase::Checking;
    m_outputReading.start(*m_context.reader, ReaderMessages::Work::Read, output, m_output,
                          ReaderMessages::kReadThroughBoundMs, descriptor);
}

void FileJob::checkPrinted()
{
    // The output is judged against its source's probe.
    if (NativePath::exists(m_output))
        return m_sourceReading.start(*m_context.reader, ReaderMessages::Work::Probe, m_source,
                                     m_source, EngineProtocol::kProbeEncoderBoundMs);
    FileResult::Status status = FileResult::Status::Broken;
    QString reason = QStringLiteral("no output");
    const QString hidden = OutputClaim::temporaryPathOf(m_output);
    const QString refusal = PrintedCommands::lineBreakRefusal(m_source, m_output);
    if (NativePath::exists(hidden)) {
        // Its command may still be writing it: it is neither judged nor removed.
        status = FileResult::Status::Unfinished;
        reason = QStringLiteral("only %1 is there: its command is still writing it, or was "
                                "stopped")
                     .arg(QFileInfo(hidden).fileName());
    } else if (!m_context.printedWithNul && !refusal.isEmpty()) {
        status = FileResult::Status::Refused;
        reason = QStringLiteral("no command was printed: ") + refusal;
    }
    QMetaObject::invokeMethod(
        this, [this, status, reason] { finish(status, reason); }, Qt::QueuedConnection);
}

// The length the job should give of source: all of it, or its trimmed part.
double FileJob::expectedSeconds(const MediaFacts& source) const
{
    const double sourceSeconds = source.headerSeconds.value_or(source.contentSeconds.value_or(0));
    if (!m_context.trim)
        return sourceSeconds;
    const TrimRange range = correctedTrim(m_context.trim->start, m_context.trim->end,
                                          RunOutcomes::probeSeconds(sourceSeconds));
    return RunOutcomes::expectedSeconds(sourceSeconds, range.start, range.end - range.start)
        .value_or(0);
}

void FileJob::onOutputRead()
{
    if (m_stopRequested || m_outputReading.stopped())
        return finish(FileResult::Status::Stopped, QStringLiteral("stopped"));
    if (const QString failure = m_outputReading.failure(); !failure.isEmpty())
        return endCheck(m_outputReading.unopened()
                            ? failure
                            : QStringLiteral("the output cannot be read: ") + failure);
    const MediaFacts& source = m_sourceReading.facts();
    const bool videoWanted = m_context.settings.outputType != ProfileCatalogue::OutputType::Mp3;
    endCheck(outputProblem(source, m_outputReading.facts(), expectedSeconds(source), videoWanted));
}

void FileJob::endCheck(const QString& problem)
{
    if (m_context.checkOnly) {
        if (problem.isEmpty())
            return finish(FileResult::Status::Good);
        m_result.removed =
            m_context.removeBroken && ::unlink(NativeName::toBytes(m_output).constData()) == 0;
        return finish(FileResult::Status::Broken, problem);
    }
    if (!problem.isEmpty())
        return finish(FileResult::Status::Failed, problem);
    // An older file of that name, seen there when it was named, is replaced, as the window
    // replaces it; the naming has made sure it is no source. Any other file there stays, and
    // the output takes another name.
    if (QString why; !m_claim->place(&why))
        return finish(FileResult::Status::Failed, why);
    m_output = m_claim->placedPath();
    finish(FileResult::Status::Converted, m_claim->placedAround());
}

std::unique_ptr<OutputClaim> FileJob::takeClaim()
{
    return std::move(m_claim);
}

void FileJob::finish(FileResult::Status status, const QString& reason)
{
    if (m_claim && status != FileResult::Status::Converted)
        m_claim->release();
    m_phase = Phase::Ended;
    m_result.status = status;
    m_result.reason = reason;
    m_result.seconds = double(m_clock.elapsed()) / 1000;
    Q_EMIT finished();
}
