// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/OutputClaim.h"
#include "tests/e2e/batch/BatchHarness.h"
#include "tests/e2e/engine/EngineHarness.h"
#include "tests/support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using namespace BatchHarness;
using namespace EngineHarness;

// reelpress-batch on an archive: outputs in the sources' tree, a rerun that keeps what is
// good, and printed lines that write the hidden name, checked afterwards.
class TestBatchTrees : public QObject
{
    Q_OBJECT

public:
    explicit TestBatchTrees(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    QString path(const QString& name) const { return m_sandbox.root() + QLatin1Char('/') + name; }

    QString fresh(const QString& name) const { return freshFolder(path(name)); }

    // Closing the write channel gives the child an end of file on its standard input once the
    // given bytes are delivered, so a program that reads to the end of its input does not wait for
    // more. With no input it sees the end at once.
    static Run run(const QString& program, const QStringList& arguments,
                   const QByteArray& input = {})
    {
        QProcess process;
        process.start(program, arguments);
        process.write(input);
        process.closeWriteChannel();
        return finish(process, 120000);
    }

    static Run batch(const QStringList& arguments) { return run(program(), arguments); }

    // Maps each source path to its reported status. The piece after the last newline is empty and
    // parses to an empty object, which is skipped, as is a line that is not a JSON object. If a
    // source is reported twice, the later line wins; a source that is not reported at all reads as
    // an empty string in the comparisons below.
    static QHash<QString, QString> statuses(const QByteArray& out)
    {
        QHash<QString, QString> bySource;
        for (const QByteArray& line : out.split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            if (!object.isEmpty())
                bySource.insert(object.value("source").toString(),
                                object.value("status").toString());
        }
        return bySource;
    }

    // Held by reference, so the sandbox must outlive the test object.
    TestSandbox& m_sandbox;

private Q_SLOTS:
    void initTestCase()
    {
        // One clip is encoded and then copied, so all sources have the same two seconds of
        // content.
        QVERIFY(makeClip(path("clip.flv"), 2, "160x120"));
        // Two of the sources are both called clip.flv, in different subfolders, so their outputs
        // stay apart only if the folders are kept.
        for (const char* name : {"tree/2010/a/clip.flv", "tree/2011/b/clip.flv",
                                 "tree/2011/other.flv", "tree/2012/away.flv"}) {
            // QFile::copy creates no folders and does not replace an existing file, so each parent
            // folder has to be made first.
            QDir().mkpath(QFileInfo(path(name)).path());
            QVERIFY(QFile::copy(path("clip.flv"), path(name)));
        }
    }

    void theTreeIsKeptAndNoLinkLeadsOut()
    {
        const QString out = fresh("out-tree");
        const QString elsewhere = fresh("elsewhere");
        // A folder of the tree that someone made a link out of the output folder.
        QVERIFY(QFile::link(elsewhere, out + "/2012"));
        // A folder argument contributes the paths below it, without its own name:
        // tree/2010/a/clip.flv becomes 2010/a/clip.avi. The single file clip.flv has no tree and
        // lands directly in the output folder.
        const Run r = batch({"-r", "--keep-tree", "--type", "avi", "--json", "-o", out,
                             path("tree"), path("clip.flv")});
        // One failed source makes the exit code 1, yet the other four are still converted.
        QCOMPARE(r.exitCode, 1);
        for (const char* made :
             {"2010/a/clip.avi", "2011/b/clip.avi", "2011/other.avi", "clip.avi"})
            QVERIFY2(QFileInfo(out + "/" + made).isFile(), made);
        QVERIFY2(r.err.contains(QFile::encodeName(out + "/2012") +
                                " is a link that leads out of the output folder"),
                 r.err.constData());
        // Hidden files are listed too, so a temporary file left behind the link would also be
        // noticed.
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(statuses(r.out).value(path("tree/2012/away.flv")), QStringLiteral("failed"));
    }

    // A rerun keeps a good output, makes a broken or missing one again, and counts all.
    void aResumedRunKeepsWhatIsGood()
    {
        const QString out = fresh("out-resume");
        // Each folder argument is a root of its own, so tree/2010/a/clip.flv goes to a/clip.avi
        // and tree/2011/other.flv to other.avi. The 2012 folder is left out, which leaves three
        // sources.
        const QStringList arguments{"-r", "--keep-tree", "--type",          "avi",
                                    "-o", out,           path("tree/2010"), path("tree/2011")};
        QCOMPARE(batch(arguments).exitCode, 0);
        const QString kept = out + "/a/clip.avi";
        const QString damaged = out + "/b/clip.avi";
        const QString lost = out + "/other.avi";
        const QDateTime keptTime = QFileInfo(kept).lastModified();
        QFile cut(damaged);
        QVERIFY(cut.open(QIODevice::ReadWrite));
        // The cut file still exists and is not empty, so the rerun has to look further than the
        // presence of an output to find it broken.
        QVERIFY(cut.resize(cut.size() / 3));
        cut.close();
        QVERIFY(QFile::remove(lost));

        const Run r = batch(QStringList{"--resume", "--json"} + arguments);
        QCOMPARE(r.exitCode, 0);
        const QHash<QString, QString> status = statuses(r.out);
        QCOMPARE(status.value(path("tree/2010/a/clip.flv")), QStringLiteral("skipped"));
        QCOMPARE(status.value(path("tree/2011/b/clip.flv")), QStringLiteral("converted"));
        QCOMPARE(status.value(path("tree/2011/other.flv")), QStringLiteral("converted"));
        QVERIFY2(
            r.err.contains("skipped (good) " + QFile::encodeName(path("tree/2010/a/clip.flv"))),
            r.err.constData());
        QVERIFY2(r.err.contains("3 files: 2 converted, 1 skipped (good), 0 failed"),
                 r.err.constData());
        // An unchanged modification time shows that the good output was not written again, which
        // the status alone would not prove.
        QCOMPARE(QFileInfo(kept).lastModified(), keptTime);
        // The source lasts 2 seconds, so a duration above 1.5 shows that the shortened file was
        // replaced by a whole one.
        QVERIFY(duration(probe(damaged)) > 1.5);
        QVERIFY(QFileInfo(lost).isFile());
        QCOMPARE(QDir(out + "/b").entryList(QDir::Files | QDir::Hidden), QStringList{"clip.avi"});
    }

    // Printed lines write the hidden name and rename it only when the encoder succeeded; the
    // check tells an unfinished file and a refused one from a broken one.
    void printedLinesAndTheirCheck()
    {
        const QString in = fresh("printed");
        QVERIFY(QFile::copy(path("clip.flv"), in + "/plain.flv"));
        // Were this name to reach the shell unquoted, the line break would end the first command,
        // touch INJECTED would run as the next, and the # would turn the rest into a comment.
        const QString evil = in + "/evil\ntouch INJECTED #.flv";
        QVERIFY(QFile::copy(path("clip.flv"), evil));
        const QString out = fresh("out-printed");
        const QStringList options{"--type", "avi", "-o", out, in};

        // The command false exits with 1, so the && in the printed line stops before mv. The shell
        // returns that 1, and no file is left under either name.
        const Run failing = batch(QStringList{"--print-commands", "--encoder", "false"} + options);
        QCOMPARE(run("/bin/sh", {"-c", QString::fromLocal8Bit(failing.out)}).exitCode, 1);
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());

        const Run printed = batch(QStringList{"--print-commands"} + options);
        QCOMPARE(printed.exitCode, 1);
        // One newline means one printed command, the one for plain.flv. The other source is
        // refused, which is also why the exit code above is 1.
        QCOMPARE(printed.out.count('\n'), 1);
        QVERIFY2(printed.err.contains("its name holds a line break"), printed.err.constData());
        QVERIFY(printed.out.contains(" && mv -f -- "));
        QCOMPARE(run("/bin/sh", {"-c", QString::fromLocal8Bit(printed.out)}).exitCode, 0);
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"plain.avi"});

        // Refused at printing: reported, and no failure of the check.
        Run check = batch(QStringList{"--check", "--json"} + options);
        QCOMPARE(check.exitCode, 0);
        QCOMPARE(statuses(check.out).value(evil), QStringLiteral("refused"));
        QVERIFY2(check.err.contains("1 good, 0 broken, 1 refused at printing"),
                 check.err.constData());
        // With --print0 nothing was refused: a missing output is broken.
        check = batch(QStringList{"--check", "--print0", "--json"} + options);
        QCOMPARE(check.exitCode, 1);
        QCOMPARE(statuses(check.out).value(evil), QStringLiteral("broken"));

        // A hidden file alone is unfinished: neither judged nor removed.
        const QString partial = OutputClaim::temporaryPathOf(out + "/plain.avi");
        // Moving the finished output back to its hidden name recreates the state of a run that
        // stopped before the rename.
        QVERIFY(QFile::rename(out + "/plain.avi", partial));
        check = batch(QStringList{"--check", "--remove-broken", "--json"} + options);
        QCOMPARE(check.exitCode, 1);
        QCOMPARE(statuses(check.out).value(in + "/plain.flv"), QStringLiteral("unfinished"));
        QVERIFY2(check.err.contains("unfinished " + QFile::encodeName(out + "/plain.avi")),
                 check.err.constData());
        QVERIFY(QFileInfo::exists(partial));
        // The shells started above inherit the test's working folder, so a touch that had run
        // would have left its file there.
        QVERIFY(!QFileInfo::exists(QDir::currentPath() + "/INJECTED"));
    }
};

// The moc file is included after this because a class with Q_OBJECT is defined in this source file
// and not in a header.
REEL_TEST_MAIN(TestBatchTrees, QCoreApplication)
#include "tst_BatchTrees.moc"
