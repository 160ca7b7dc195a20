// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/EncoderHold.h"
#include "engine/EncoderRunner.h"
#include "engine/JobPreparation.h"
#include "engine/OpenedFile.h"
#include "engine/OptionAdaptation.h"
#include "engine/RunOutcome.h"

#include <QObject>
#include <QSet>
#include <optional>

// One run of a designed command: the encoder and the sources opened and checked, the options
// adapted to the installed encoder, the encoder run with them, and what the run came to. The
// engine makes one per process; a batch makes one per probe and one per conversion.
//
// The encoder gets exactly the files that were checked: it is started from its open file, and
// it reads each source through the descriptor opened here, whatever is put at the paths
// meanwhile. It dies with the process that started it.
class EncoderJob : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Conversion, Probe };

    struct Setup {
        EncoderCommand command;
        // What the encoder is shown as (its argument zero).
        QByteArray encoderName;
        Kind kind = Kind::Conversion;
        // Where the encoder's list of codecs and what runs learned of sources are kept;
        // empty: nowhere (the caller gives both).
        QString cacheFolder;
        // What is known of the source; when nothing is and adapting needs it, the encoder
        // is asked (a bounded wait beside the event loop).
        std::optional<OptionAdaptation::SourceFacts> source;
        // The encoder's run is ended as failed past this; 0: no bound.
        int timeBoundMs = 0;
        // False: only the options are adapted, finished() follows without a run.
        bool runEncoder = true;
        // Paths the command names that the user knows by other names (a temporary output),
        // and those names, for the reason of a failure.
        QList<QPair<QString, QString>> userNames = {};
        // Where the output is put once it passed its check, when the command writes a
        // temporary file first: it must be as fit for an output as the command's own.
        QString placedOutput = {};
        // The claimed output, open for writing: the encoder writes through it, never by the
        // command's output name, which only shows it. -1: the encoder writes that name.
        int outputDescriptor = -1;
        // What the encoder offers, when the caller knows it: it is then not asked.
        std::optional<QSet<QByteArray>> encoders = {};
        // A conversion started ahead: the encoder waits, loaded, before it reads anything,
        // until release().
        bool held = false;
    };

    struct Result {
        RunOutcome outcome = RunOutcome::NotStarted;
        // A conversion: 0 when it succeeded, -1 otherwise. A probe: the source's length in
        // whole seconds, 0 when it failed.
        int value = 0;
        // What the run came to and what was measured, for a log; for a failure, why, in the
        // user's words.
        QString reason;
    };

    explicit EncoderJob(QObject* parent = nullptr);
    ~EncoderJob() override;

    // Checks the encoder (a regular file of this user that nobody else may change), opens
    // the source and checks the output. Returns why the job may not run, and then nothing
    // follows; otherwise the rest happens in the event loop and ends with finished(). The
    // encoder's checked bytes run from sealed memory, so no file system can forbid them.
    QString start(const Setup& setup, OpenedFile encoder);
    // Ends the job at any point; finished() follows once the encoder is gone and its partial
    // output removed.
    void stop();
    // Lets a held encoder go on; at once when it has not started yet.
    void release();

    bool stopRequested() const { return m_stopRequested; }
    bool encoderStarted() const { return m_encoderStarted; }
    // Meaningful after finished().
    Result result() const;
    // The adapted command, its source named as the command names it.
    const EncoderCommand& adaptedCommand() const { return m_adapted.command; }
    // Everything the encoder was given after its own name, sources as the command names them.
    const QStringList& arguments() const { return m_arguments; }
    // One line per adapted option.
    const QStringList& changes() const { return m_adapted.changes; }
    // What was learned of the source for adapting; empty when nothing was needed.
    const QString& sourceNote() const { return m_preparation.sourceNote(); }
    const EncoderReport& report() const { return m_runner.report(); }
    // The encoder's last lines, the source named by its path rather than by its descriptor.
    QList<QByteArray> encoderLines() const;

Q_SIGNALS:
    // Whole seconds of output written so far (conversions only), each time that number rises.
    void progressed(int seconds);
    // Once, when the job is over.
    void finished();

private:
    QString openFiles(OpenedFile encoder);
    EncoderChild::Program program() const;
    QString encoderPath() const;
    QString sourcePath() const;
    QList<int> passedDescriptors() const;
    void prepare();
    void onPrepared(const OptionAdaptation::Adapted& adapted);
    void onRunnerFinished();
    QString outputPath() const;
    QByteArray outputDescriptorPath() const;
    QString failureReason(RunOutcome outcome, const QString& summary,
                          const QString& measured) const;

    Setup m_setup;
    OpenedFile m_encoderFile;
    OpenedFile m_source;
    // The claimed output opened anew for the encoder: it never holds the claim's own open
    // file, and with it the claim's lock, which must go with the claim's holder.
    int m_output = -1;
    OptionAdaptation::Adapted m_adapted;
    QStringList m_arguments;
    bool m_stopRequested = false;
    bool m_encoderStarted = false;
    bool m_over = false;
    JobPreparation m_preparation;
    EncoderRunner m_runner;
    EncoderHold m_hold;
    bool m_released = false;
    QString m_releaseFailure; // why a held encoder could not go on
};
