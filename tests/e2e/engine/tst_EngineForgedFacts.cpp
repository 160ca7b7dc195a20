// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/engine/EngineHarness.h"
#include "tests/e2e/engine/ForgedMedia.h"
#include "tests/support/TestSandbox.h"

#include <QtTest>

using namespace EngineHarness;
using EngineProtocol::ENGINE_DONE;

// A downloaded file's metadata may hold line breaks and lines shaped like the encoder's own
// (a length, a picture size): the engine's probe and conversion take neither.
class TestEngineForgedFacts : public QObject
{
    Q_OBJECT

public:
    explicit TestEngineForgedFacts(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    QString path(const QString& name) const { return m_sandbox.root() + QLatin1Char('/') + name; }

    // The decoded pictures of a file's video, one checksum line each.
    static QByteArray pictures(const QString& file) { return frameSums(file, {"-map", "0:v"}); }

    QByteArray convert(const QString& source, const QString& output)
    {
        EngineRun run(m_sandbox);
        run.writeHandOff(
            command(workCopy(m_sandbox), " -y -i " + quoted(source) +
                                             " -f mp4 -vcodec libxvid -b 1024k -g 250 -s 320x240 "
                                             "-acodec libfaac -ac 2 -ab 128k " +
                                             quoted(output)),
            false);
        run.start();
        if (!run.waitForExit() || run.values(ENGINE_DONE) != QList<int>{0})
            return "failed: " + run.standardError();
        return pictures(output);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(install(m_sandbox));
        QVERIFY(makeClip(path("clip.flv"), 3, "320x240"));
    }

    void forgedLinesTellNothing_data()
    {
        ForgedMedia::addRows();
        QTest::newRow("in a value, after a line break")
            << "=1\n  Duration: 00:00:01.00, start: 0.000000, bitrate: 1 kb/s";
    }
    void forgedLinesTellNothing()
    {
        QFETCH(QString, lines);
        const QString forged =
            path(QStringLiteral("forged-%1.flv").arg(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY(ForgedMedia::make(path("clip.flv"), forged, lines));

        // The probe: the true length.
        const QString bitmap = m_sandbox.programFolder() + QStringLiteral("1.bmp");
        EngineRun probe(m_sandbox);
        probe.writeHandOff(
            command(workCopy(m_sandbox),
                    " -i " + quoted(forged) + " \t-y -f image2 -t 0.001 " + quoted(bitmap)),
            true);
        probe.start();
        QVERIFY(probe.waitForExit());
        QCOMPARE(probe.values(ENGINE_DONE), QList<int>{3});

        // The conversion: kept, with the pictures the honest file gives.
        const QByteArray truth = convert(path("clip.flv"), path("honest.mp4"));
        QVERIFY2(truth.count('\n') >= 70, truth.constData());
        QCOMPARE(convert(forged, forged + ".mp4"), truth);
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestEngineForgedFacts, QCoreApplication)
#include "tst_EngineForgedFacts.moc"
