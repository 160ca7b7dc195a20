// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/LicenceNotice.h"
#include "tests/e2e/batch/BatchHarness.h"
#include "tests/e2e/engine/EngineHarness.h"
#include "tests/support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>

using namespace BatchHarness;
using namespace EngineHarness;

// reelpress-batch converting real files with the real encoder: parallel runs to more than one
// profile, failures with their reasons, what the tool says, and printed commands run by a
// shell.
class TestBatchRuns : public QObject
{
    Q_OBJECT

public:
    explicit TestBatchRuns(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    // The name may hold folders: "media/one.flv" gives a path two levels below the sandbox's root.
    QString path(const QString& name) const { return m_sandbox.root() + QLatin1Char('/') + name; }

    // A fresh, empty output folder.
    QString outputFolder(const QString& name) const
    {
        // Each test names a folder of its own below "out", so the listings that tests compare hold
        // only their own outputs.
        return freshFolder(path(QStringLiteral("out/") + name));
    }

    // For runs that only matter once they are over: finish() gets 180 seconds as its bound and
    // gives back the exit code and both streams. A test that has to look at files during the run
    // starts its own QProcess, as oneAtATimeInTheFilesOrder() does.
    static Run run(const QStringList& arguments)
    {
        QProcess batch;
        batch.start(program(), arguments);
        return finish(batch, 180000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QDir().mkpath(path("media"));
        // The length of two seconds matters to later tests: the converted files must last about
        // 2.0 seconds, and the trimmed one about 1.0. Changing it here means changing those
        // numbers too.
        for (const char* name : {"media/one.flv", "media/two.flv", "media/three.flv"})
            QVERIFY(makeClip(path(name), 2));
    }

    void convertsFilesInParallelToEachProfile_data()
    {
        // Only the first two columns are fetched by the test. The other four are compared by name
        // through QTEST, so a renamed column must be renamed there as well.
        QTest::addColumn<QStringList>("profile");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("videoCodec");
        QTest::addColumn<QString>("audioCodec");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("AVI") << QStringList{"--type", "avi"} << ".avi"
                             << "msmpeg4v2"
                             << "mp3" << 320 << 240;
        // H.263 has a short list of standard picture sizes, and 176 by 144 is one of them, so the
        // expected size differs from the AVI row although the sources are the same.
        QTest::newRow("3GPP (H.263) mono")
            << QStringList{"--type", "3gp", "--format", "3gpp-h263"} << ".3gp"
            << "h263"
            << "aac" << 176 << 144;
    }
    void convertsFilesInParallelToEachProfile()
    {
        QFETCH(QStringList, profile);
        QFETCH(QString, extension);
        // The row's name becomes the folder's name, so the second row also writes to a path with
        // spaces and parentheses.
        const QString out = outputFolder(QString::fromLatin1(QTest::currentDataTag()));
        const QString source = path("media/one.flv");
        // Read before the run, to be compared with the file's bytes after it.
        const QByteArray sourceBytes = [&] {
            QFile f(source);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        // The folder is given instead of the files, so the tool has to find the three clips
        // itself. With two jobs for three files, one file has to wait for a free place.
        const Run r = run(profile + QStringList{"-j", "2", "--json", "-o", out, path("media")});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QList<QJsonObject> results = jsonLines(r.out);
        QCOMPARE(results.size(), 3);
        for (const char* name : {"one", "two", "three"}) {
            const QString output = out + QLatin1Char('/') + name + extension;
            // Looked up by source and not by position, because with two jobs the lines need not
            // come in the files' order.
            const QJsonObject result = resultFor(results, path("media/") + name + ".flv");
            QCOMPARE(result.value("status").toString(), QStringLiteral("converted"));
            QCOMPARE(result.value("output").toString(), output);
            const QJsonObject probed = probe(output);
            QVERIFY2(!probed.isEmpty(), qPrintable(output));
            QTEST(stream(probed, "video").value("codec_name").toString(), "videoCodec");
            QTEST(stream(probed, "audio").value("codec_name").toString(), "audioCodec");
            QTEST(stream(probed, "video").value("width").toInt(), "width");
            QTEST(stream(probed, "video").value("height").toInt(), "height");
            // Encoders work in whole frames, so the length is not exact: anything between 1.7 and
            // 2.3 seconds passes.
            QVERIFY2(qAbs(duration(probed) - 2.0) < 0.3, qPrintable(output));
        }
        // The source is untouched, and nothing of a window's engine was used.
        QFile after(source);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), sourceBytes);
        // The sandbox is shared by the whole test object, so an entry left by an earlier test
        // would fail this too.
        QCOMPARE(
            QDir(m_sandbox.documentsFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList());
        QCOMPARE(QDir(m_sandbox.runtimeFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }

    // -j 1 writes one file at a time, in the files' order, whichever probe ends first: the
    // next file waits probed, its encoder ready, writing nothing.
    void oneAtATimeInTheFilesOrder()
    {
        QDir().mkpath(path("order"));
        // The first file has the biggest frame, so its probe ends last.
        QVERIFY(makeClip(path("order/a.flv"), 4, "1280x720"));
        // Small frames make for quick probes. If the tool wrote in the order in which probes end,
        // b or c would come before a and the order check below would fail.
        for (const char* name : {"order/b.flv", "order/c.flv"})
            QVERIFY(makeClip(path(name), 3, "96x72"));
        const QString out = outputFolder(QStringLiteral("order"));
        QProcess batch;
        // Started directly and not through run(), which returns only after the end, when the
        // hidden files can no longer be watched.
        batch.start(program(), {"--type", "avi", "-j", "1", "--json", "-o", out, path("order")});
        // A written file stays under its claimed name while it is checked, and one encoder's
        // last write may meet the next one's first in a look: files written together are
        // files growing together, look after look.
        QStringList firstWritten;
        // The size of each file at the last look. A name not yet seen reads as 0, so the first
        // look that finds bytes in a file counts it as growing.
        QHash<QString, qint64> sizes;
        int together = 0;
        int longestTogether = 0;
        // The condition does the sampling as well as the waiting: each call takes one look at the
        // folder. qWaitFor handles events between the calls, which is how the process's end
        // becomes known here.
        QVERIFY(QTest::qWaitFor(
            [&] {
                int growing = 0;
                // The names begin with a dot, so without the Hidden filter the list would stay
                // empty and the test would see no file being written.
                for (const QFileInfo& file : QDir(out).entryInfoList(
                         {QStringLiteral(".*.partial.avi")}, QDir::Files | QDir::Hidden)) {
                    // An empty file is only a claimed name. The waiting file may have one, and it
                    // must not count as started.
                    if (file.size() == 0)
                        continue;
                    // The leading dot makes section 0 empty, so the clip's name is section 1: a
                    // name such as ".a.partial.avi" splits into "", "a", "partial" and "avi".
                    const QString name = file.fileName().section(QLatin1Char('.'), 1, 1);
                    if (!firstWritten.contains(name))
                        firstWritten << name;
                    if (file.size() > sizes.value(name))
                        growing += 1;
                    // Stored after the comparison above, which needs the size from the look
                    // before.
                    sizes.insert(name, file.size());
                }
                // Counts looks in a row, not looks in total. Growing counts of 1, 2, 1, 2, 2 give
                // 0, 1, 0, 1, 2 here, so the longest stretch is 2.
                together = growing > 1 ? together + 1 : 0;
                longestTogether = qMax(longestTogether, together);
                return batch.state() == QProcess::NotRunning;
            },
            180000));
        // An exit code means something only after a normal exit, so a crash is ruled out first.
        QVERIFY2(batch.exitStatus() == QProcess::NormalExit && batch.exitCode() == 0,
                 batch.readAllStandardError().constData());
        // One look with two growing files is allowed as the handover from one encoder to the next.
        // Two such looks in a row mean that they wrote together.
        QVERIFY2(longestTogether <= 1, qPrintable(QString::number(longestTogether)));
        QCOMPARE(firstWritten, (QStringList{"a", "b", "c"}));
        // Hidden files are listed too, so a temporary file left behind would show up as an extra
        // entry.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"a.avi", "b.avi", "c.avi"}));
    }

    void aFileThatFailsIsListedWithItsReason()
    {
        // Of the four sources one is whole, which shows that the failures beside it do not stop
        // its conversion.
        const QString whole = path("media/one.flv");
        QFile source(whole);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QString truncated = path("bad/truncated.flv");
        const QString garbage = path("bad/garbage.flv");
        QDir().mkpath(path("bad"));
        QFile cut(truncated);
        QVERIFY(cut.open(QIODevice::WriteOnly));
        // The first quarter keeps the start of the file, so it can still be read and encoding
        // begins. The failure shows only when the output's length is compared with the job's,
        // unlike the garbage below, which cannot be read at all.
        cut.write(source.read(source.size() / 4));
        // Closed before the run, since bytes still in the buffer would not be seen by another
        // process.
        cut.close();
        QFile text(garbage);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a video\n");
        text.close();
        // A pipe would keep an encoder reading for ever: it is refused before any starts.
        const QString pipe = path("bad/pipe.flv");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

        const QString out = outputFolder(QStringLiteral("failing"));
        const Run r =
            run({"--type", "avi", "-j", "2", "--json", "-o", out, truncated, whole, garbage, pipe});
        // One failed file is enough for 1, even though another was converted.
        QCOMPARE(r.exitCode, 1);
        const QList<QJsonObject> results = jsonLines(r.out);
        QCOMPARE(resultFor(results, whole).value("status").toString(), QStringLiteral("converted"));
        const QJsonObject short_ = resultFor(results, truncated);
        QCOMPARE(short_.value("status").toString(), QStringLiteral("failed"));
        QVERIFY2(short_.value("reason").toString().contains("the output is not as long as the job"),
                 qPrintable(short_.value("reason").toString()));
        // No broken file is left, and none is named.
        QVERIFY(short_.value("output").isNull());
        // The comparison is with the whole list, so an output of any of the three failed sources
        // would break it.
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{"one.avi"});
        QVERIFY(QFile::exists(resultFor(results, whole).value("output").toString()));
        const QJsonObject unreadable = resultFor(results, garbage);
        QCOMPARE(unreadable.value("status").toString(), QStringLiteral("failed"));
        // Only the start is compared. What follows the colon is not fixed by this test.
        QVERIFY2(unreadable.value("reason").toString().startsWith("not readable: "),
                 qPrintable(unreadable.value("reason").toString()));
        const QString pipeReason = resultFor(results, pipe).value("reason").toString();
        QVERIFY2(pipeReason.endsWith("is not a regular file"), qPrintable(pipeReason));
        // The end lists the failures with their reasons.
        const QByteArray list = r.err.mid(r.err.indexOf("\nfailed:\n"));
        // The converted file must be missing from the list, which therefore holds failures only
        // and is not a repeat of all results.
        QVERIFY2(list.contains(truncated.toUtf8() + ": ") &&
                     list.contains("the output is not as long as the job") &&
                     list.contains(garbage.toUtf8() + ": not readable: ") &&
                     !list.contains(whole.toUtf8()),
                 r.err.constData());
    }

    // What a user or a script reads: counts that agree, plurals, an exit status for an empty
    // selection, only errors when quiet.
    void speaksLikeAUnixTool_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // An entry that ends in an asterisk stands for any line that begins with the text before
        // it.
        QTest::addColumn<QStringList>("errorLines"); // the whole standard error, line by line
        QTest::addColumn<QByteArray>("out");
        // The folder holds a subfolder and no files, so the message about searching subfolders
        // fits it.
        QDir().mkpath(path("empty/sub"));
        const QString one = path("media/one.flv");
        const QString gone = path("media/gone.flv");
        const QString out = path("out");
        // The line's end after the opening parenthesis is left open by the asterisk, while the
        // summary line has to match in full.
        QTest::newRow("one file") << QStringList{"--type", "mp3", "-o", out, one} << 0
                                  << QStringList{"[1/1] converted  " + one + " -> " + out +
                                                     "/one.mp3 (*",
                                                 "1 file: 1 converted, 0 failed"}
                                  << QByteArray();
        // The missing path is named last on the command line but told first, as 1 of 2. It takes a
        // number of its own, so the numbers, the summary and the exit status agree.
        QTest::newRow("a path that names nothing counts with the files")
            << QStringList{"--type", "mp3", "-o", out, one, gone} << 1
            << QStringList{"[1/2] failed     " + gone + ": no such file or folder",
                           "[2/2] converted  " + one + " -> " + out + "/one.mp3 (*",
                           "2 files: 1 converted, 1 failed",
                           "failed:", "  " + gone + ": no such file or folder"}
            << QByteArray();
        // Quiet drops the counter, the converted line, the summary and the closing list. The
        // failure is told once and the exit status is still 1.
        QTest::newRow("quiet: errors only")
            << QStringList{"-q", "--type", "mp3", "-o", out, one, gone} << 1
            << QStringList{"failed     " + gone + ": no such file or folder"} << QByteArray();
        // An empty selection ends with 1, not with the 2 that the help text gives to bad usage.
        QTest::newRow("a folder without sources")
            << QStringList{"-o", out, path("empty")} << 1
            << QStringList{"reelpress-batch: no .flv files in " + path("empty") +
                           " (subfolders are searched with -r)"}
            << QByteArray();
        // What was asked for goes to standard output, and standard error must stay empty.
        QTest::newRow("version") << QStringList{"--version"} << 0 << QStringList{}
                                 << QByteArray("reelpress-batch 3.0\n") + kLicenceNotice;
    }
    void speaksLikeAUnixTool()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, errorLines);
        // The rows write straight into this folder and do not empty it. In a full run the second
        // row finds the one.mp3 of the first and still expects it to be converted under the same
        // name.
        QDir().mkpath(path("out"));
        const Run r = run(arguments);
        QTEST(r.exitCode, "exitCode");
        QTEST(r.out, "out");
        QStringList lines = QString::fromUtf8(r.err).split(QLatin1Char('\n'));
        // Text that ends in a newline splits into its lines and one empty string, which is taken
        // off here. This also proves that the last line was ended. For the version row an empty
        // text gives just that one string, so no lines remain, as expected.
        QCOMPARE(lines.takeLast(), QString());
        // Compared before the loop, which uses one index for both lists.
        QCOMPARE(lines.size(), errorLines.size());
        for (int i = 0; i < lines.size(); ++i) {
            // "(*" at the end becomes a test for a line starting with everything up to and
            // including the parenthesis.
            const QString& wanted = errorLines.at(i);
            QVERIFY2(wanted.endsWith(QLatin1Char('*')) ? lines.at(i).startsWith(wanted.chopped(1))
                                                       : lines.at(i) == wanted,
                     qPrintable(lines.at(i)));
        }
    }

    void helpTellsTheExitStatusAndAnExample()
    {
        const Run r = run({"--help"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.startsWith("Usage: reelpress-batch [options] FILE...\n"));
        // The newlines in the fragments pin them to the start of a line, so the same words inside
        // a sentence would not do.
        for (const char* part : {"\nExit status:\n  0 ", "\n  2    bad usage\n", "must exist",
                                 "\nExamples:\n  $ reelpress-batch "})
            QVERIFY2(r.out.contains(part), part);
    }

    // A printed command converts the file on its own in a POSIX shell, whatever its name.
    void printedCommandsRunInAShell()
    {
        const QString folder = path("odd names");
        QDir().mkpath(folder);
        // The apostrophe, the double quotes, the dollar sign and the spaces each defeat a
        // different way of quoting: single quotes alone fail on the first, double quotes on the
        // next two, none at all on the last.
        const QString source = folder + QStringLiteral("/it's a \"clip\" $HOME.flv");
        QVERIFY(QFile::copy(path("media/one.flv"), source));
        const QString out = outputFolder(QStringLiteral("printed"));
        // The trim asks for seconds 1 to 9 of a source that ends at 2, so 2 - 1 = 1 second is
        // left. The encoder is named so that the start of the printed line can be compared below.
        const Run r = run({"--print-commands", "--encoder", ffmpeg(), "--trim", "00:00:01-00:00:09",
                           "--type", "mp4", "--format", "iPod (H.264)", "-o", out, source});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // Trimmed first, as the closing newline would otherwise count as a second, empty line.
        const QList<QByteArray> lines = r.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QFile::encodeName(ffmpeg()) + " -hide_banner "),
                 lines.first().constData());
        // Bitrates are named per stream.
        QVERIFY2(lines.first().contains(" -b:v ") && lines.first().contains(" -b:a ") &&
                     !lines.first().contains(" -b ") && !lines.first().contains(" -ab "),
                 lines.first().constData());
        // Printing must not convert: the folder is still empty before the shell runs the line.
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList());

        QProcess shell;
        // The line is handed over as a single argument, so the quotes in it are undone by the
        // shell and by nothing before it.
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QString::fromUtf8(lines.first())});
        QVERIFY(shell.waitForFinished(60000));
        QCOMPARE(shell.exitCode(), 0);
        // ffmpeg complains about a bare -b on standard error and goes on, so the exit code alone
        // would not show it.
        const QByteArray said = shell.readAllStandardError();
        QVERIFY2(!said.contains("ambiguous"), said.constData());
        // The output keeps the source's name letter for letter. Had the shell expanded $HOME, the
        // file would lie under another name and the probe would not find it.
        const QString output = out + QStringLiteral("/it's a \"clip\" $HOME.mp4");
        const QJsonObject probed = probe(output);
        QCOMPARE(stream(probed, "video").value("codec_name").toString(), QStringLiteral("h264"));
        // The trim is fitted to the two-second source: its second second.
        QVERIFY2(qAbs(duration(probed) - 1.0) < 0.3, qPrintable(QString::number(duration(probed))));
    }

    // Outputs made by printed commands, checked with the rules of a run: a good one, one of a
    // truncated source (the encoder ends early without an error) and one that is missing.
    void checkFindsWhatPrintedCommandsGotWrong()
    {
        const QString folder = path("checked");
        QDir().mkpath(folder);
        const QString good = folder + QStringLiteral("/good.flv");
        const QString cut = folder + QStringLiteral("/cut.flv");
        const QString lost = folder + QStringLiteral("/lost.flv");
        QVERIFY(QFile::copy(path("media/one.flv"), good));
        QVERIFY(QFile::copy(path("media/one.flv"), lost));
        QFile whole(good);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QFile part(cut);
        QVERIFY(part.open(QIODevice::WriteOnly));
        // The first third of a two-second clip, so that its output lasts less than one second. The
        // expected reason below relies on that.
        part.write(whole.read(whole.size() / 3));
        part.close();
        const QString out = outputFolder(QStringLiteral("checked"));
        // Shared by the printing run and both checks of all three: the check can find an output
        // only if the options and sources lead to the same names as they did when it was made.
        const QStringList profile{"--type", "avi", "-o", out, good, cut, lost};

        const Run printed = run(QStringList{"--print-commands", "--encoder", ffmpeg()} + profile);
        QCOMPARE(printed.exitCode, 0);
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QString::fromUtf8(printed.out)});
        QVERIFY(shell.waitForFinished(60000));
        QCOMPARE(shell.exitCode(), 0); // the truncated source gave no error
        // Taken away after it was made, to stand for a command that left no output.
        QVERIFY(QFile::remove(out + QStringLiteral("/lost.avi")));

        struct Expected {
            QString source;
            QString status;
            // Compared as a beginning only. The empty one of the good file matches whatever is
            // there.
            QString reason;
            bool stays; // after --remove-broken
        };
        // For the cut source the length begins with "0." because less than a second was encoded.
        // The remaining digits are left open.
        const QList<Expected> expected{
            {good, "good", "", true},
            {cut, "broken", "the output is 0.", false},
            {lost, "broken", "no output", false},
        };
        const Run checked = run(QStringList{"--check", "--json"} + profile);
        // Broken outputs give 1, the same as failed files in a converting run.
        QCOMPARE(checked.exitCode, 1);
        const QList<QJsonObject> results = jsonLines(checked.out);
        QCOMPARE(results.size(), expected.size());
        for (const Expected& e : expected) {
            const QJsonObject result = resultFor(results, e.source);
            QCOMPARE(result.value("status").toString(), e.status);
            QVERIFY2(result.value("reason").toString().startsWith(e.reason),
                     qPrintable(result.value("reason").toString()));
        }
        // Without --remove-broken the check only reports, so the short output is still in place
        // for the next run.
        QVERIFY(QFile::exists(out + QStringLiteral("/cut.avi")));

        const Run removing = run(QStringList{"--check", "--remove-broken", "--json"} + profile);
        QCOMPARE(removing.exitCode, 1);
        for (const Expected& e : expected) {
            const QJsonObject result = resultFor(jsonLines(removing.out), e.source);
            // Rebuilt from the source's name, because the result no longer names an output that is
            // gone: good.flv gives good.avi.
            const QString output = out + QLatin1Char('/') + QFileInfo(e.source).completeBaseName() +
                                   QStringLiteral(".avi");
            // False covers two cases: cut.avi, which this run removed, and lost.avi, which was not
            // there to begin with.
            QCOMPARE(QFile::exists(output), e.stays);
            // A result names an output only while the file exists.
            QCOMPARE(result.value("output").isNull(), !e.stays);
        }
        // Told apart from the lost one, whose output is missing as well.
        QCOMPARE(resultFor(jsonLines(removing.out), cut).value("removed").toBool(), true);

        // Once the broken ones are made again, the check passes.
        const Run good2 =
            run(QStringList{"--check"} + QStringList{"--type", "avi", "-o", out, good});
        // Only the good file is named this time, so the status drops from 1 to 0 and the counts
        // speak of one file.
        QCOMPARE(good2.exitCode, 0);
        QVERIFY2(good2.err.endsWith("1 file: 1 good, 0 broken, 0 failed\n"), good2.err.constData());
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestBatchRuns, QCoreApplication)
#include "tst_BatchRuns.moc"
