// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/EngineProtocol.h"
#include "profiles/ProfileCatalogue.h"
#include "run/BatchModel.h"
#include "run/BatchViews.h"
#include "run/EngineLink.h"
#include "run/ProgramStart.h"
#include "run/TickClock.h"
#include "run/WindowRun.h"
#include "tests/support/TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using EngineProtocol::Message;

namespace
{

constexpr int kWaitMs = 5000;

// The run's services: an engine start that starts nothing, and a clock the test sets.
class Services : public ProgramStart, public TickClock
{
public:
    int starts = 0;
    quint32 ticks = 0;

    bool startDetached(const QString&, qint64* processId) override
    {
        ++starts;
        *processId = 0;
        return true;
    }
    quint32 tickCount() override { return ticks; }
};

// The rows of a view of the batch, as its cells read.
QList<QStringList> cells(const QAbstractItemModel& view)
{
    QList<QStringList> rows;
    for (int r = 0; r < view.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < view.columnCount(); ++c)
            row << view.index(r, c).data().toString();
        rows << row;
    }
    return rows;
}

} // namespace

// The batch as data, through a whole run and without a widget: both lists' cells in their
// designed text forms after each step, as the window's views show them. The test plays the
// engine on the channel; nothing is started.
class TestBatchModel : public QObject
{
    Q_OBJECT

public:
    explicit TestBatchModel(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    TestSandbox& m_sandbox;

    std::unique_ptr<QLocalSocket> m_engine;

    // The engine of the run under way: connected to the window's socket for the whole run,
    // it reports; after its end report the next run's engine connects anew.
    bool engineSays(WindowRun& run, const QList<Message>& reports)
    {
        QSignalSpy heard(&run.engineLink(), &EngineLink::message);
        if (!m_engine) {
            m_engine = std::make_unique<QLocalSocket>();
            m_engine->connectToServer(run.engineLink().runtimeFolder() + QLatin1Char('/') +
                                      QString::fromLatin1(EngineProtocol::windowEndpointName(
                                          run.engineLink().windowNumber())));
            if (!m_engine->waitForConnected(kWaitMs))
                return false;
        }
        for (const Message& report : reports)
            m_engine->write(EngineProtocol::formatMessage(report));
        m_engine->waitForBytesWritten(kWaitMs);
        const bool heardAll =
            QTest::qWaitFor([&] { return heard.size() == reports.size(); }, kWaitMs);
        if (!reports.isEmpty() && reports.last().code == EngineProtocol::ENGINE_DONE)
            m_engine.reset();
        return heardAll;
    }

    // The next probe's engine was started: its first frame is written, as an engine does.
    static bool probeStarted(Services& services, int starts, const WindowRun& run, bool frame)
    {
        if (!QTest::qWaitFor([&] { return services.starts == starts; }, kWaitMs))
            return false;
        return !frame || QImage(4, 4, QImage::Format_RGB32).save(run.probeBitmap(), "BMP");
    }

    WindowRun::BatchRequest request(const QString& output) const
    {
        WindowRun::BatchRequest batch;
        batch.outputFolderText = output;
        batch.widthText = QStringLiteral("320");
        batch.heightText = QStringLiteral("240");
        batch.settings.outputType = ProfileCatalogue::Mp4;
        batch.settings.videoFormat = ProfileCatalogue::GeneralMp4;
        batch.settings.frameSize = ProfileCatalogue::OriginalSize;
        batch.settings.widthText = batch.widthText;
        batch.settings.heightText = batch.heightText;
        batch.settings.bitrateText = QStringLiteral("768");
        batch.settings.channels = 1;
        return batch;
    }

private Q_SLOTS:
    void cellsThroughABatch()
    {
        const QString program = m_sandbox.programFolder();
        QFile image(program + QLatin1String(EngineProtocol::kEncoderWorkCopy));
        QVERIFY(image.open(QIODevice::WriteOnly));
        image.write("stand-in for the encoder image\n");
        image.close();
        const QString output = m_sandbox.root() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(output));

        Services services;
        WindowRun run(services, services, program, m_sandbox.documentsFolder(), program);
        BatchModel& batch = run.model();
        const ListedSources files(&batch);
        const SourceDataTable data(&batch);
        QSignalSpy notices(&run, &WindowRun::noticeDue);
        QSignalSpy times(&run, &WindowRun::timeTextChanged);
        QSignalSpy positions(&run, &WindowRun::positionChanged);
        QSignalSpy lengths(&run, &WindowRun::batchLengthChanged);
        QSignalSpy questions(&run, &WindowRun::questionDue);
        QSignalSpy opened(&run, &WindowRun::folderOpenRequested);

        // Add: pending rows of the data table only, their path alone.
        run.addSources({"/v/a.flv", "/v/b b.flv", "/v/bad.flv"});
        QCOMPARE(run.activity(), WindowRun::Activity::Probing);
        QCOMPARE(files.rowCount(), 0);
        QCOMPARE(cells(data), (QList<QStringList>{{"/v/a.flv", "", "", ""},
                                                  {"/v/b b.flv", "", "", ""},
                                                  {"/v/bad.flv", "", "", ""}}));

        // Probe: each file is listed once its engine reports its length and first frame.
        QVERIFY(probeStarted(services, 1, run, true));
        QVERIFY(engineSays(run, {{EngineProtocol::ENGINE_DONE, 65}}));
        QCOMPARE(cells(files),
                 (QList<QStringList>{{"/v/a.flv", "00:01:05", "00:00:00", "00:01:05", "Ready"}}));
        QCOMPARE(cells(data).at(0), (QStringList{"/v/a.flv", "65", "0", "65"}));
        QVERIFY(probeStarted(services, 2, run, true));
        QVERIFY(engineSays(run, {{EngineProtocol::ENGINE_DONE, 3600}}));
        // A file whose probe fails goes, with a message, and leaves nothing behind.
        QVERIFY(probeStarted(services, 3, run, false));
        QVERIFY(engineSays(run, {{EngineProtocol::ENGINE_DONE, 0}}));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Failed to load: /v/bad.flv"));
        QTRY_COMPARE_WITH_TIMEOUT(run.activity(), WindowRun::Activity::Idle, kWaitMs);
        QCOMPARE(cells(files),
                 (QList<QStringList>{{"/v/a.flv", "00:01:05", "00:00:00", "00:01:05", "Ready"},
                                     {"/v/b b.flv", "01:00:00", "00:00:00", "01:00:00", "Ready"}}));
        QCOMPARE(cells(data), (QList<QStringList>{{"/v/a.flv", "65", "0", "65"},
                                                  {"/v/b b.flv", "3600", "0", "3600"}}));

        // Trim: start and end change, in both forms; the length and the status stay.
        batch.setTrim(1, 65, 3600);
        QCOMPARE(cells(files).at(1),
                 (QStringList{"/v/b b.flv", "01:00:00", "00:01:05", "01:00:00", "Ready"}));
        QCOMPARE(cells(data).at(1), (QStringList{"/v/b b.flv", "3600", "65", "3600"}));
        QCOMPARE(batch.jobLength(1), 3535);

        // Convert: the first row shows its share; the bar and the time text follow.
        services.ticks = 1000;
        run.convertOrStop(request(output));
        QVERIFY(run.batch().m_bConverting);
        QCOMPARE(lengths.last().at(0).toInt(), 65 + 3535);
        QCOMPARE(services.starts, 4);
        services.ticks = 11000;
        QVERIFY(engineSays(run, {{EngineProtocol::ENGINE_PROGRESS, 13}}));
        QCOMPARE(cells(files).at(0).at(4), QStringLiteral("20%"));
        QCOMPARE(positions.last().at(0).toInt(), 13);
        QCOMPARE(times.last().at(0).toString(),
                 QStringLiteral("00:00:10 elapsed   00:45:59 remaining"));

        // Fail: the row reads "Failed" with its reason, and the next row converts.
        QVERIFY(engineSays(run, {{EngineProtocol::ENGINE_DONE, EngineProtocol::kRunFailed}}));
        QCOMPARE(cells(files).at(0).at(4), QStringLiteral("Failed"));
        QCOMPARE(files.index(0, 4).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("the engine reported that the conversion failed"));
        QCOMPARE(positions.last().at(0).toInt(), 65);
        QCOMPARE(run.batch().m_nCurrentJob, 1);
        QCOMPARE(services.starts, 5);
        QVERIFY(engineSays(run, {{EngineProtocol::ENGINE_PROGRESS, 0}}));
        QCOMPARE(cells(files).at(1).at(4), QStringLiteral("0%"));

        // Stop: the engine answers on its stop endpoint; the running row reads "Stopped".
        QLocalServer stopEndpoint;
        QVERIFY(stopEndpoint.listen(run.engineLink().runtimeFolder() + QLatin1Char('/') +
                                    QLatin1String(EngineProtocol::kStopEndpoint)));
        QByteArray stopRequest;
        connect(&stopEndpoint, &QLocalServer::newConnection, &stopEndpoint, [&] {
            QLocalSocket* engine = stopEndpoint.nextPendingConnection();
            connect(engine, &QLocalSocket::readyRead, engine, [&stopRequest, engine] {
                stopRequest += engine->readAll();
                if (stopRequest.endsWith('\n'))
                    engine->write(EngineProtocol::kStopAnswer + QByteArray("\n"));
            });
        });
        QSignalSpy stopped(&run, &WindowRun::stopFinished);
        run.convertOrStop(request(output));
        QVERIFY(stopped.wait(kWaitMs));
        m_engine.reset();
        QCOMPARE(stopRequest, QByteArray("1224 7001 0\n"));
        QVERIFY(!run.batch().m_bConverting);
        QCOMPARE(run.activity(), WindowRun::Activity::Idle);
        QCOMPARE(cells(files), (QList<QStringList>{
                                   {"/v/a.flv", "00:01:05", "00:00:00", "00:01:05", "Failed"},
                                   {"/v/b b.flv", "01:00:00", "00:01:05", "01:00:00", "Stopped"}}));
        QCOMPARE(cells(data), (QList<QStringList>{{"/v/a.flv", "65", "0", "65"},
                                                  {"/v/b b.flv", "3600", "65", "3600"}}));
        QCOMPARE(positions.last().at(0).toInt(), 0);
        QCOMPARE(times.last().at(0).toString(), QStringLiteral("00:00:00"));
        stopEndpoint.close();

        // A new batch begins at row 0 again, clears the old reason, and at its end the run
        // asks its question, still converting, until the window gives the answer back.
        run.convertOrStop(request(output));
        QVERIFY(files.index(0, 4).data(Qt::ToolTipRole).isNull());
        QVERIFY(engineSays(run, {{EngineProtocol::ENGINE_DONE, 0}}));
        QVERIFY(engineSays(run, {{EngineProtocol::ENGINE_DONE, 0}}));
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.at(0).at(1).toString(), QStringLiteral("Conversion Completed"));
        QCOMPARE(questions.at(0).at(0).toString(),
                 QStringLiteral("All files have been converted and saved to:\r\n\r\n") + output +
                     QStringLiteral("/\r\n\r\nOpen the folder now?"));
        QVERIFY(run.batch().m_bConverting);
        QCOMPARE(cells(files).at(0).at(4), QStringLiteral("Done"));
        QCOMPARE(cells(files).at(1).at(4), QStringLiteral("Done"));
        run.answerQuestion(true);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).at(0).toString(), output + QLatin1Char('/'));
        QVERIFY(!run.batch().m_bConverting);
        QCOMPARE(run.activity(), WindowRun::Activity::Idle);
    }

    // The list operations keep the rows and both forms in step.
    void removeAndClear()
    {
        BatchModel batch;
        const ListedSources files(&batch);
        const SourceDataTable data(&batch);
        batch.appendPending({"/v/0.flv", "/v/1.flv", "/v/2.flv", "/v/3.flv", "/v/4.flv"});
        for (int row = 0; row < 4; ++row)
            batch.listProbed(row, 10 + row);
        QCOMPARE(batch.listedCount(), 4);
        QCOMPARE(files.rowCount(), 4);
        QCOMPARE(data.rowCount(), 5);
        // Rows 1 and 3 go, in any order named; a pending row is no listed row and stays.
        batch.removeListed({3, 1, 4});
        QCOMPARE(cells(data), (QList<QStringList>{{"/v/0.flv", "10", "0", "10"},
                                                  {"/v/2.flv", "12", "0", "12"},
                                                  {"/v/4.flv", "", "", ""}}));
        QCOMPARE(cells(files),
                 (QList<QStringList>{{"/v/0.flv", "00:00:10", "00:00:00", "00:00:10", "Ready"},
                                     {"/v/2.flv", "00:00:12", "00:00:00", "00:00:12", "Ready"}}));
        // A row trimmed back to its whole length reads as untrimmed to the builders.
        batch.setTrim(0, 2, 5);
        batch.setTrim(0, 0, 10);
        QCOMPARE(batch.jobRow(0).endText, batch.jobRow(0).durationText);
        batch.clear();
        QCOMPARE(files.rowCount(), 0);
        QCOMPARE(data.rowCount(), 0);
    }

    void headers()
    {
        BatchModel batch;
        const ListedSources files(&batch);
        const SourceDataTable data(&batch);
        QStringList shown, stored;
        for (int c = 0; c < files.columnCount(); ++c)
            shown << files.headerData(c, Qt::Horizontal).toString();
        for (int c = 0; c < data.columnCount(); ++c)
            stored << data.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(shown, (QStringList{"FLV Video", "Duration", "Start", "End", "Status"}));
        QCOMPARE(stored, (QStringList{"full path", "duration", "start", "end"}));
    }
};

REEL_TEST_MAIN(TestBatchModel, QCoreApplication)
#include "tst_BatchModel.moc"
