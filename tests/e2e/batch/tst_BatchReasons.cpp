// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/batch/BatchHarness.h"
#include "tests/e2e/engine/ReasonCases.h"
#include "tests/support/TestSandbox.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

// Why a file failed, as reelpress-batch tells it on its terminal line, in its list of
// failures and in its JSON: the same table as the engine's, the same words.
class TestBatchReasons : public QObject
{
    Q_OBJECT

public:
    explicit TestBatchReasons(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    // Made once for all rows. The folder name must stay the one that failedFilesSayWhy() puts
    // before each case's source.
    void initTestCase() { QVERIFY(ReasonCases::makeMedia(m_sandbox.root() + "/media")); }

    void failedFilesSayWhy_data() { ReasonCases::addRows(); }
    void failedFilesSayWhy()
    {
        QFETCH(ReasonCases::Case, c);
        // One folder serves both passes of the loop below, so it is made outside the loop and the
        // second run meets what the first one left there.
        const ReasonCases::CaseFolder folder(c, m_sandbox.root());
        // A case whose folder cannot be made here is skipped with the reason, not failed.
        if (!folder.made())
            QSKIP(qPrintable(folder.why()));
        const QString source = m_sandbox.root() + "/media/" + c.source;
        QStringList arguments{"-o",     folder.path(),         "-j",  "1",
                              "--type", c.mp3 ? "mp3" : "mp4", source};
        // The same job runs twice, since the reason is read from standard error in the plain run
        // and from standard output with --json.
        for (const bool json : {false, true}) {
            QProcess batch;
            batch.start(BatchHarness::program(),
                        json ? arguments + QStringList{"--json"} : arguments);
            QVERIFY(batch.waitForFinished(120000));
            QCOMPARE(batch.exitCode(), 1);
            const QString out = QString::fromUtf8(batch.readAllStandardOutput());
            const QString err = QString::fromUtf8(batch.readAllStandardError());
            // Both streams are searched in both passes, before the reason itself is looked at.
            QVERIFY2(!ReasonCases::showsDescriptorName(out + err), qPrintable(out + err));
            if (json) {
                // The whole output is parsed as one document. With one source there is one line. A
                // second line would be a parse error, give an empty object and fail the status
                // comparison.
                const QJsonObject result = QJsonDocument::fromJson(out.toUtf8()).object();
                QCOMPARE(result.value("status").toString(), QStringLiteral("failed"));
                const QString reason = result.value("reason").toString();
                qInfo("reason: %s", qPrintable(reason));
                QVERIFY2(c.cause.match(reason).hasMatch(), qPrintable(reason));
            } else {
                // The file's line and the closing list of failures.
                const QString listed = err.mid(err.indexOf("\nfailed:\n"));
                // The path and colon tie the entry to this source.
                QVERIFY2(listed.contains(source + ": "), qPrintable(err));
                QVERIFY2(c.cause.match(listed).hasMatch(), qPrintable(err));
            }
        }
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestBatchReasons, QCoreApplication)
#include "tst_BatchReasons.moc"
