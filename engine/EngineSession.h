#pragma once

#include "contract/HandOff.h"
#include "engine/EncoderRunner.h"
#include "engine/OptionAdaptation.h"
#include "engine/StopEndpoint.h"
#include "engine/WindowChannel.h"

#include <QObject>
#include <optional>

// One engine run: reads the hand-off, adapts the command to the installed encoder, runs it,
// reports progress and the end to the window, and obeys a stop request.
class EngineSession : public QObject
{
    Q_OBJECT

public:
    // Process exit codes.
    static constexpr int kExitSucceeded = 0; // also after a stop on request
    static constexpr int kExitRunFailed = 1;
    static constexpr int kExitFault = 2;

    explicit EngineSession(QObject* parent = nullptr);

    // Starts the run. Returns the exit code at once when the run cannot start; otherwise
    // the application's event loop ends with the exit code when the run is over.
    std::optional<int> begin();

private:
    int fault(const QString& problem, bool reportToWindow);
    void startEncoder(const QList<QByteArray>& options);
    // What is known of the source: remembered from an earlier run, or read by the encoder.
    OptionAdaptation::SourceFacts sourceFacts(const QList<QByteArray>& options);
    static QString sourcePath(const QList<QByteArray>& options);
    static OptionAdaptation::SourceFacts factsOf(const EncoderReport& report);
    static QString describe(const OptionAdaptation::SourceFacts& facts);
    void onProgress(int seconds);
    void onRunFinished();
    void writeLog(RunOutcome outcome, const QString& detail = QString());
    int failureValue() const;

    QString m_workFolder;
    QString m_runtimeFolder;
    HandOff m_handOff;
    QString m_encoder;
    QStringList m_arguments;
    OptionAdaptation::Adapted m_adapted;
    QString m_sourceNote; // for the run log, when source facts were used
    WindowChannel m_window;
    StopEndpoint m_stop;
    EncoderRunner m_runner;
};
