#pragma once

#include "engine/EncoderRunner.h"
#include "engine/OptionAdaptation.h"
#include "engine/RunOutcome.h"

#include <QObject>
#include <optional>

// One run of a designed command: its options adapted to the installed encoder, the encoder
// run with them, and what the run came to. The engine makes one per process; a batch makes
// one per probe and one per conversion.
class EncoderJob : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Conversion, Probe };

    struct Setup {
        QString encoder;
        QList<QByteArray> options; // the command's words after the encoder
        Kind kind = Kind::Conversion;
        // Where the encoder's list of codecs and what runs learned of sources are kept.
        QString cacheFolder;
        // What is known of the source; when nothing is and adapting needs it, the encoder
        // is asked (a bounded wait).
        std::optional<OptionAdaptation::SourceFacts> source;
    };

    struct Result {
        RunOutcome outcome = RunOutcome::NotStarted;
        // A conversion: 0 when it succeeded, -1 otherwise. A probe: the source's length in
        // whole seconds, 0 when it failed.
        int value = 0;
        QString detail; // what was measured, for a log
    };

    explicit EncoderJob(QObject* parent = nullptr);

    // The options the encoder is given for a setup, before the run's own flags; sourceNote
    // tells, for a log, what was learned of the source when adapting needed it.
    static OptionAdaptation::Adapted adaptedOptions(const Setup& setup,
                                                    QString* sourceNote = nullptr);

    void start(const Setup& setup);
    // Ends the encoder; finished() follows once it is gone and its partial output removed.
    void stop() { m_runner.stop(); }

    bool stopRequested() const { return m_runner.stopRequested(); }
    // Meaningful after finished().
    Result result() const;
    // Everything the encoder was given after its own name.
    const QStringList& arguments() const { return m_arguments; }
    // One line per adapted option.
    const QStringList& changes() const { return m_adapted.changes; }
    // What was learned of the source for adapting; empty when nothing was needed.
    const QString& sourceNote() const { return m_sourceNote; }
    const EncoderReport& report() const { return m_runner.report(); }

Q_SIGNALS:
    // Whole seconds of output written so far (conversions only), each time that number rises.
    void progressed(int seconds);
    // Once, when the run is over.
    void finished();

private:
    QString outputPath() const;
    void onRunnerFinished();

    Kind m_kind = Kind::Conversion;
    QString m_cacheFolder;
    OptionAdaptation::Adapted m_adapted;
    QString m_sourceNote;
    QStringList m_arguments;
    EncoderRunner m_runner;
};
