// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/MediaReading.h"
#include "engine/EncoderJob.h"
#include "profiles/ConversionSettings.h"
#include "profiles/JobRow.h"
#include "sources/TrimRange.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class OutputClaim;
class ReaderLink;

// The batch's encoder as processes show it; it runs from sealed memory, with no file of its own.
inline constexpr char kEncoderName[] = "reelpress-encoder";

// What every file of a batch is converted with.
struct JobContext {
    ConversionSettings settings;
    std::optional<TrimRange> trim; // the same part of every file, fitted to each one's length
    QString encoder;               // the encoder as the built commands name it
    std::shared_ptr<const OpenedFile> encoderFile; // the batch's own sealed encoder
    QSet<QByteArray> encoders;    // what the encoder offers: its libraries' encoders
    ReaderLink* reader = nullptr; // facts, checks and copies, from the media libraries
    bool printOnly = false;       // print the command instead of running it
    QString printedEncoder;       // the encoder a printed command names
    bool checkOnly = false;       // check outputs made before instead of converting
    bool removeBroken = false;    // a check removes the outputs it finds broken
    bool resume = false;          // an output that passes the check is kept, not made again
    bool printedWithNul = false;  // the checked commands were printed NUL-separated: none refused
    // MP4 "Same as source": streams copied where the source allows it; other sources fail
    // unless a fallback format (its settings and name) converts them.
    bool copyStreams = false;
    std::optional<ConversionSettings> fallback;
    QString fallbackName;
};

// What became of one file.
struct FileResult {
    // Skipped: a good output kept by a resumed run. Unfinished: a check found only the
    // output's hidden claimed file. Refused: a check's file whose command printing refused.
    enum class Status {
        Converted,
        Printed,
        Failed,
        Stopped,
        Good,
        Broken,
        Skipped,
        Unfinished,
        Refused
    };
    Status status = Status::Stopped;
    QString reason;       // why it failed, stopped or is broken; why a converted output
                          // took another name
    QString command;      // a printed command line
    double seconds = 0;   // from its start to its end
    bool removed = false; // a broken output was removed
    QString trim;         // "key frames" when a copy was cut at the key frame before the start
    QString fallback;     // the format that converted a file the copy could not take

    // Whether the file makes the run's exit status 1.
    bool isFailure() const
    {
        return status == Status::Failed || status == Status::Broken || status == Status::Unfinished;
    }
};

// One file of a batch: probed by the reader as the window probes an added file (its first
// frame decoded, its length read), then converted with the command the window would build
// for it, by the engine's own run of a command, into the temporary file of its output's
// claim, which takes the output's name once the conversion passed its check: the output
// read through, as long as the job and holding the source's streams. A stream copy is the
// reader's own work, through the claim's descriptor, its source's facts read on the same
// opening and its check made from the packets it wrote; the encoder runs for a copy only
// where sound must become AAC or a part is cut.
// Nothing of a failed or stopped conversion stays. A check of an output made before (by a
// printed command) is the same check alone.
// The encoding (or the copy) waits for the run's turn, so that a run probes ahead and checks
// behind while it encodes no more files at once than it was asked to.
class FileJob : public QObject
{
    Q_OBJECT

public:
    // Waiting: probed, for its turn to encode.
    enum class Phase { Probing, Waiting, Converting, Checking, Ended };

    // claim: the output's, unless commands are only printed; without one, claimFailure says
    // why the file fails.
    FileJob(const JobContext& context, QString source, QString output,
            std::unique_ptr<OutputClaim> claim, QString claimFailure, QObject* parent = nullptr);
    ~FileJob() override;

    void start();
    // finished() follows once the encoder is gone.
    void stop();
    // The turn turnWanted() asked for; the file holds it until turnEnded() or its end.
    void giveTurn();

    Phase phase() const { return m_phase; }
    // The seconds to convert, once the probe has told them; 0 before.
    int length() const { return m_length; }
    // The seconds converted so far.
    int position() const { return m_position; }
    const FileResult& result() const { return m_result; }
    // Where the output is, once converted: its own name, or the one it took around another
    // file.
    const QString& output() const { return m_output; }
    // The claim of a converted output, which keeps it locked for as long as it is held.
    std::unique_ptr<OutputClaim> takeClaim();

Q_SIGNALS:
    void progressed();
    void turnWanted();
    void turnEnded();
    void finished();

private:
    void startProbe();
    // work, at once if the file holds its turn, else once it is given.
    void inTurn(std::function<void()> work);
    void endTurn();
    void startCopy();
    void learnLength(const MediaFacts& source);
    void onProbed();
    void onSourceKnown();
    void startConversion(const QList<QByteArray>& options);
    void onConverted();
    void onCopied();
    // descriptor: the claim's file, read in place of output's name; -1: the name.
    void startChecking(const QString& output, int descriptor = -1);
    // Checks, without making anything, an output that printed commands made.
    void checkPrinted();
    void onOutputRead();
    double expectedSeconds(const MediaFacts& source) const;
    void endCheck(const QString& problem);
    void finish(FileResult::Status status, const QString& reason = QString());
    void failSoon(const QString& reason);

    const JobContext& m_context;
    QString m_source;
    QString m_output;
    std::unique_ptr<OutputClaim> m_claim;
    QString m_claimFailure;
    Phase m_phase = Phase::Probing;
    bool m_stopRequested = false;
    bool m_hasTurn = false;
    bool m_conversionStarted = false;
    std::function<void()> m_turnWork; // what waits for the turn
    int m_length = 0;
    int m_position = 0;
    FileResult m_result;
    QElapsedTimer m_clock;
    EncoderJob m_conversion;
    QString writtenPath() const;

    JobRow m_row;
    MediaReading m_sourceReading; // the probe
    MediaReading m_copy;          // a copy, with its source's facts when it is whole
    MediaReading m_outputReading;
};
