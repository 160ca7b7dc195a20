// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/OutputClaim.h"
#include "tests/e2e/batch/ClusterTree.h"
#include "tests/e2e/engine/EngineHarness.h"
#include "tests/support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>

using namespace ClusterTree;

// The README's GNU parallel recipe, run here as it stands there (on this machine, with -0):
// printed lines that no name can cut or run, a job killed mid-file and rerun with
// --resume-failed, and the check after it.
class TestBatchParallel : public QObject
{
    Q_OBJECT

public:
    explicit TestBatchParallel(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    // The encoders (not the shells around them) writing a file.
    static QList<qint64> encodersOf(const QString& written)
    {
        QList<qint64> encoders;
        for (qint64 pid : EngineHarness::processesMentioning(written)) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "ffmpeg")
                encoders << pid;
        }
        return encoders;
    }

    TestSandbox& m_sandbox;

private Q_SLOTS:
    void theReadmeRecipeRunsEveryNameAndResumesAKilledJob()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("parallel")).isEmpty())
            QSKIP("GNU parallel is not installed (tools/setup-debian installs it)");
        Tree tree;
        QVERIFY(make(m_sandbox.root() + QStringLiteral("/parallel"), &tree));
        const QString recipe = readmeCommands(QStringLiteral("parallel -0"), tree);
        const QStringList lines = recipe.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines.at(0).startsWith("reelpress-batch --print0 ") &&
                     lines.at(1).contains("--joblog") && lines.at(1).contains("--resume-failed") &&
                     lines.at(2).startsWith("reelpress-batch --check "),
                 qPrintable(recipe));
        // This machine alone, four jobs at a time.
        QFile nodes(tree.work + QStringLiteral("/nodes.txt"));
        QVERIFY(nodes.open(QIODevice::WriteOnly));
        nodes.write("4/:\n");
        nodes.close();

        QByteArray output;
        int status = -1;
        QVERIFY(runShell(tree, lines.at(0), &output, &status));
        QVERIFY2(status == 0, output.constData());

        // A job whose encoder dies mid-file, as on a lost node.
        const QString longOutput = outputOf(tree, tree.longSource);
        const QString longPartial = OutputClaim::temporaryPathOf(longOutput);
        QProcess parallel;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"),
                   qEnvironmentVariable("REEL_BIN_DIR") + QLatin1Char(':') + env.value("PATH"));
        parallel.setProcessEnvironment(env);
        parallel.setWorkingDirectory(tree.work);
        parallel.setProcessChannelMode(QProcess::MergedChannels);
        parallel.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), lines.at(1)});
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo(longPartial).size() > 0 && !encodersOf(longPartial).isEmpty(), 60000);
        for (qint64 pid : encodersOf(longPartial))
            ::kill(pid_t(pid), SIGKILL);
        QVERIFY(parallel.waitForFinished(120000));
        const QByteArray firstRun = parallel.readAll();
        QVERIFY2(parallel.exitCode() != 0, firstRun.constData());
        // The killed job left its hidden file, and nothing under the output's name.
        QVERIFY(!QFileInfo::exists(longOutput));
        QVERIFY(QFileInfo::exists(longPartial));

        QVERIFY(runShell(tree, lines.at(2), &output, &status));
        QVERIFY2(status == 1, output.constData());
        QVERIFY2(output.contains("unfinished " + QFile::encodeName(longOutput)),
                 output.constData());

        // The same line again: only the job that did not end well runs.
        QVERIFY(runShell(tree, lines.at(1), &output, &status));
        QVERIFY2(status == 0, output.constData());

        QVERIFY(runShell(tree, lines.at(2), &output, &status));
        QCOMPARE(status, 1);
        const QString truncatedOutput = outputOf(tree, tree.truncated);
        QVERIFY2(output.contains("broken     " + QFile::encodeName(truncatedOutput)),
                 output.constData());
        QVERIFY2(output.contains(QByteArray::number(int(tree.good.size())) + " good, 1 broken"),
                 output.constData());
        // An encoder that stops early on a damaged source still ends well: its output is
        // there, and the check names it.
        const QString problems =
            outputProblems(tree, {QDir(tree.out).relativeFilePath(truncatedOutput)});
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QCOMPARE(injectedFiles(tree), QStringList());
    }
};

REEL_TEST_MAIN(TestBatchParallel, QCoreApplication)
#include "tst_BatchParallel.moc"
