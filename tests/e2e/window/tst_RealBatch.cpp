// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// One batch of two small FLV files with the window's start-up choices, through the real
// engine and encoder.
#include "contract/LeadingNumber.h"
#include "sources/SourceColumns.h"
#include "tests/e2e/window/Media.h"
#include "tests/e2e/window/WindowSession.h"
#include "tests/support/TestSandbox.h"

#include <QApplication>
#include <QTest>

namespace
{

// Takes two generated clips through a whole user session, then checks both what the window shows
// and what ffprobe measures in the converted files. The order matters: the clips must exist before
// they are added, and the answer to the closing box must be set before the conversion that raises
// it. Both bounds are upper limits, as each wait ends once its condition holds.
constexpr int kProbeBoundMs = 60000;
constexpr int kBatchBoundMs = 180000;

} // namespace

class TestRealBatch : public QObject
{
    Q_OBJECT
public:
    explicit TestRealBatch(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    void batchOfTwoFlvFiles()
    {
        const QString media = m_sandbox.root() + "/media/";
        const QStringList names{"one", "two"};
        // Different lengths tell the files apart, both in the duration cells and in the outputs.
        const QList<int> seconds{2, 3};
        for (int i = 0; i < 2; ++i)
            QVERIFY(Media::makeFlv(media + names[i] + ".flv",
                                   {"flv1", "libmp3lame", {320, 240}, seconds[i]}));

        WindowSession w(m_sandbox);
        QVERIFY(w.add({media + "one.flv", media + "two.flv"}, kProbeBoundMs));
        // No box so far means that the single box counted after the conversion belongs to the
        // batch.
        QCOMPARE(w.shell().boxes.size(), 0);
        QCOMPARE(w.rowCount(), 2);
        QCOMPARE(w.cell(0, kFileDuration), QStringLiteral("00:00:02"));
        QCOMPARE(w.cell(1, kFileDuration), QStringLiteral("00:00:03"));

        const QString out = m_sandbox.root() + "/out/";
        // Answers the completion box with No; the check on openedUrls below expects that nothing
        // is opened then.
        w.shell().boxAnswers = {QMessageBox::No};
        QVERIFY(w.convert(out, kBatchBoundMs));
        QCOMPARE(w.cell(0, kFileStatus), QStringLiteral("Done"));
        QCOMPARE(w.cell(1, kFileStatus), QStringLiteral("Done"));
        QCOMPARE(w.shell().boxes.size(), 1);
        QVERIFY(w.shell().boxes[0].text.startsWith("All files have been converted"));
        QVERIFY(w.shell().openedUrls.isEmpty());

        for (int i = 0; i < 2; ++i) {
            const Media::Probe probe = Media::probe(out + names[i] + ".mp4");
            qInfo("%s.mp4: %s", qPrintable(names[i]), qPrintable(Media::describe(probe)));
            QVERIFY2(!probe.videoCodec.isEmpty() && !probe.audioCodec.isEmpty(),
                     qPrintable(Media::describe(probe)));
            // Encoders pad to whole frames, so lengths differ slightly. Swapped outputs would be
            // off by about 1 s and still fail.
            QVERIFY2(qAbs(probe.duration - seconds[i]) < 0.5, qPrintable(Media::describe(probe)));
        }
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestRealBatch, QApplication)
#include "tst_RealBatch.moc"
