// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/PrintedCommands.h"
#include "batch/SlurmScript.h"
#include "batch/SourceOrder.h"
#include "profiles/ProfileCatalogue.h"
#include "tests/support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtTest>

#include <algorithm>

// One order of the sources on every run and machine, the shards cut from it, the tree kept
// below the output folder, and the job script that submits the shards.
class TestBatchOrder : public QObject
{
    Q_OBJECT

public:
    // Just the reference is stored; the folders are worked out from the sandbox's root whenever
    // path() or out() is called.
    explicit TestBatchOrder(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    QString path(const QString& relative) const
    {
        return m_sandbox.root() + QStringLiteral("/in/") + relative;
    }
    QString out() const { return m_sandbox.root() + QStringLiteral("/out/"); }

    // Does the whole way from arguments to planned outputs. Folders are searched recursively and
    // the type is fixed to AVI, so the expected names end in .avi; without a shard the full list
    // comes back.
    PlannedFiles plan(const QStringList& arguments, bool keepTree,
                      const std::optional<Shard>& shard = std::nullopt) const
    {
        return planFiles(gatherSourceFiles(arguments, true), out(), keepTree, shard,
                         ProfileCatalogue::OutputType::Avi, 0);
    }

    // Sources and outputs are parallel lists. Joining them by position lets one comparison check
    // the order and the names together.
    static QStringList pairs(const PlannedFiles& planned)
    {
        QStringList list;
        for (int index = 0; index < planned.sources.size(); ++index)
            list << planned.sources.at(index) + QStringLiteral(" -> ") + planned.outputs.at(index);
        return list;
    }

    TestSandbox& m_sandbox;

private Q_SLOTS:
    void initTestCase()
    {
        // Four clips share a base name, to collide once flattened. Two of them differ only in the
        // case of their extension, so the sandbox needs a file system that tells case apart.
        for (const char* name :
             {"2010/a/clip.flv", "2011/b/clip.flv", "2011/clip.flv", "2011/b/clip.FLV", "z.flv",
              "Zebra.flv", "apple.flv", "\xc3\xa9t\xc3\xa9.flv", "f.flv", "2012/one.flv",
              "2012/two.flv", "2012/three.flv"}) {
            const QString file = path(QString::fromUtf8(name));
            QDir().mkpath(QFileInfo(file).path());
            QFile touched(file);
            QVERIFY(touched.open(QIODevice::WriteOnly));
        }
    }

    void shardsAreReadAsTaskOfTasks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index"); // 0: refused
        QTest::addColumn<int>("count");
        QTest::newRow("first of three") << "1/3" << 1 << 3;
        QTest::newRow("last of three") << "3/3" << 3 << 3;
        QTest::newRow("one of one") << "1/1" << 1 << 1;
        QTest::newRow("a thousand") << "1000/1000" << 1000 << 1000;
        QTest::newRow("zero") << "0/3" << 0 << 0;
        QTest::newRow("past the count") << "4/3" << 0 << 0;
        QTest::newRow("no count") << "1/" << 0 << 0;
        // The text is taken as it stands: a leading blank is not trimmed away.
        QTest::newRow("blanks") << " 1/3" << 0 << 0;
        QTest::newRow("negative") << "-1/3" << 0 << 0;
        // The count is larger than a 32-bit int can hold, so it must be refused and not wrapped
        // round to some other number.
        QTest::newRow("too long") << "1/99999999999" << 0 << 0;
    }
    void shardsAreReadAsTaskOfTasks()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(int, count);
        const std::optional<Shard> shard = parseShard(text);
        // An index of 0 in the row means a refusal, which is unambiguous because tasks count from
        // 1.
        QCOMPARE(shard.has_value(), index > 0);
        if (shard) {
            QCOMPARE(shard->index, index);
            QCOMPARE(shard->count, count);
        }
    }

    // However the files are named on the command line, each source gets the same output:
    // the order, and so every "(2)", is the paths' bytes.
    void theOrderAndTheNamesDoNotDependOnTheArguments()
    {
        // The arguments overlap on purpose: 2011 lies inside the first folder, and the second call
        // starts from a single file that the last folder holds again.
        const PlannedFiles one = plan({path(""), path("2011")}, false);
        const PlannedFiles other = plan({path("2011/b/clip.FLV"), path("2012"), path("")}, false);
        QCOMPARE(pairs(other), pairs(one));
        QStringList sorted = one.sources;
        // Encoded names are compared because QString orders by UTF-16 units. In bytes, "Z" is 0x5a
        // and "a" 0x61, while "é" begins with 0xc3, after every ASCII letter.
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
            return QFile::encodeName(a) < QFile::encodeName(b);
        });
        QCOMPARE(one.sources, sorted);
        // Bytes, not letters: "Zebra" before "apple", "f" before "été".
        QVERIFY(one.sources.indexOf(path("Zebra.flv")) < one.sources.indexOf(path("apple.flv")));
        QVERIFY(one.sources.indexOf(path("f.flv")) <
                one.sources.indexOf(path(QString::fromUtf8("\xc3\xa9t\xc3\xa9.flv"))));
        // Flattened, the four clips share one folder and take (2), (3), (4) in that order.
        QCOMPARE(one.outputs.at(one.sources.indexOf(path("2010/a/clip.flv"))), out() + "clip.avi");
        // Byte order puts 2010/a/clip.flv first, then 2011/b/clip.FLV, 2011/b/clip.flv and
        // 2011/clip.flv, since "F" sorts before "f" and "b" before "c". The last is therefore the
        // fourth to ask for clip.avi.
        QCOMPARE(one.outputs.at(one.sources.indexOf(path("2011/clip.flv"))),
                 out() + "clip (4).avi");
    }

    void shardsShareTheFilesWithTheirNames_data()
    {
        QTest::addColumn<int>("count");
        // There are 12 files, so 7 and 10 give uneven shares, and with 25 the tasks from 13 on get
        // no file at all.
        for (int count : {2, 3, 7, 10, 25})
            QTest::addRow("%d tasks", count) << count;
    }
    void shardsShareTheFilesWithTheirNames()
    {
        QFETCH(int, count);
        const QStringList paths{path(""), path("gone.flv")};
        const PlannedFiles whole = plan(paths, true);
        QStringList shared;
        for (int index = 1; index <= count; ++index) {
            const PlannedFiles part = plan(paths, true, Shard{index, count});
            // Place p (from 1) of the whole order belongs to task p modulo count.
            for (int i = 0; i < part.sources.size(); ++i) {
                // indexOf counts from 0, hence the 1 added. With 3 tasks, task 1 gets places 1, 4,
                // 7 and 10, and task 3 gets 3, 6, 9 and 12, where both remainders are 0.
                const int place = int(whole.sources.indexOf(part.sources.at(i))) + 1;
                QCOMPARE(place % count, index % count);
            }
            // The names must be those of the whole plan: a task that numbered its own files afresh
            // would give two tasks the same output, or lose a "(2)".
            shared += pairs(part);
            // A path that names nothing is one task's failure, not every task's.
            const QList<UnusablePath> gone{{path("gone.flv"), "no such file or folder"}};
            QCOMPARE(part.unusable, index == 1 ? gone : QList<UnusablePath>());
        }
        // The shards hand out files in turn, so joined end to end they are not in the whole order;
        // both lists are sorted before they are compared.
        shared.sort();
        QStringList all = pairs(whole);
        all.sort();
        QCOMPARE(shared, all);
    }

    void theTreeIsKeptBelowTheOutputFolder()
    {
        // The folder comes first, so 2012/one.flv counts as found in it, and naming the file again
        // changes nothing.
        const PlannedFiles planned = plan({path(""), path("2012/one.flv")}, true);
        // The source must be in the plan: for a missing one indexOf gives -1, which at() does not
        // accept.
        const auto outputOf = [&](const QString& source) {
            return planned.outputs.at(planned.sources.indexOf(path(source)));
        };
        QCOMPARE(outputOf("2010/a/clip.flv"), out() + "2010/a/clip.avi");
        QCOMPARE(outputOf("2011/clip.flv"), out() + "2011/clip.avi");
        // Collisions only within a folder.
        QCOMPARE(outputOf("2011/b/clip.FLV"), out() + "2011/b/clip.avi");
        // clip.FLV comes first in byte order and takes the plain name, which leaves "(2)" to
        // clip.flv.
        QCOMPARE(outputOf("2011/b/clip.flv"), out() + "2011/b/clip (2).avi");
        QCOMPARE(outputOf("z.flv"), out() + "z.avi");
        // The folder kept for a source is relative and ends in a slash, ready to stand between the
        // output folder and the file name.
        QCOMPARE(planned.treeFolders.at(planned.sources.indexOf(path("2010/a/clip.flv"))),
                 QStringLiteral("2010/a/"));
        // Named directly, a file goes to the top, even when a folder argument holds it
        // later (it counts once, as first named)...
        const PlannedFiles direct = plan({path("2012/one.flv"), path("")}, true);
        QCOMPARE(direct.outputs.at(direct.sources.indexOf(path("2012/one.flv"))),
                 out() + "one.avi");
        // ...and a file found in a folder argument is placed relative to that argument.
        const PlannedFiles nested = plan({path("2012")}, true);
        QCOMPARE(nested.outputs.at(nested.sources.indexOf(path("2012/two.flv"))),
                 out() + "two.avi");
    }

    void theScriptHasTasksForItsFiles_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("maxArraySize");
        QTest::addColumn<int>("tasks");
        // An asked value of 0 means the default, one task per ten files rounded up: 3 files give 1
        // task and 24 give 3.
        QTest::newRow("default, a few files") << 0 << 3 << 1001 << 1;
        QTest::newRow("default, one per ten") << 0 << 24 << 1001 << 3;
        // Ten files each would make 5000 tasks. Slurm's array limit is one more than the highest
        // task number, so 1001 allows 1000.
        QTest::newRow("default, an archive") << 0 << 50000 << 1001 << 1000;
        QTest::newRow("asked") << 4 << 24 << 1001 << 4;
        QTest::newRow("one per file") << 24 << 24 << 1001 << 24;
        // No more tasks than files, as the rest would have nothing to do.
        QTest::newRow("more than files") << 40 << 24 << 1001 << 24;
        QTest::newRow("past the array size") << 5000 << 50000 << 1001 << 1000;
        // Ten files each would make 100 tasks, but a limit of 11 allows numbers up to 10.
        QTest::newRow("a small cluster") << 0 << 1000 << 11 << 10;
    }
    void theScriptHasTasksForItsFiles()
    {
        QFETCH(int, asked);
        QFETCH(int, files);
        QFETCH(int, maxArraySize);
        QFETCH(int, tasks);
        QCOMPARE(SlurmScript::taskCount(asked, files, maxArraySize), tasks);
    }

    // The tasks repeat the run: the same options, every path absolute, and a path that
    // begins with a dash still a path.
    void theScriptRepeatsTheRunWithAbsolutePaths()
    {
        BatchOptions options;
        options.recursive = true;
        options.keepTree = true;
        options.profile.type = QStringLiteral("mp4");
        // Copying streams has no option of its own in the repeated run; it comes back as "--format
        // same", with the other format behind --fallback.
        options.copyStreams = true;
        options.fallbackText = QStringLiteral("iPod (H.264)");
        options.profile.quality = 2;
        // The trim is passed on as it was typed and not rebuilt from seconds.
        options.trimText = QStringLiteral("00:00:05-00:01:00");
        options.paths = QStringList{QStringLiteral("in"), QStringLiteral("-odd.flv")};
        // Relative paths are completed from the current folder, because the tasks run later and
        // possibly from another one.
        QDir::setCurrent(m_sandbox.root());
        const QStringList words = SlurmScript::runArguments(options, QStringLiteral("out"));
        // Asked back from Qt instead of reusing the sandbox's root, which may be reported
        // differently when it lies behind a symbolic link.
        const QString here = QDir::currentPath();
        // The dashed name is kept a path twice over: it becomes absolute and it stands after "--".
        QCOMPARE(words, QStringList({"-r", "--keep-tree", "--type", "mp4", "--format", "same",
                                     "--fallback", "iPod (H.264)", "--quality", "2", "--trim",
                                     "00:00:05-00:01:00", "-o", here + "/out", "--", here + "/in",
                                     here + "/-odd.flv"}));

        // The 4 comes out as "--array=1-4", and the 2 both as the processors per task and as -j.
        // The blanks and the apostrophe in the paths test the quoting: it's is written 'it'\''s'.
        SlurmJob job{QStringLiteral("/opt/reel press/reelpress-batch"),
                     {QStringLiteral("-r"), QStringLiteral("--"), QStringLiteral("/in/it's")},
                     24,
                     4,
                     2,
                     QStringLiteral("/home/a b/reelpress-logs")};
        const QString script = SlurmScript::script(job);
        // END_OF_TASK is quoted, so the submitting shell leaves the task variables alone and they
        // get their values inside each task. Slurm fills in %A with the array's id and %a with the
        // task's number. "afterany" lets the check run even when tasks failed.
        for (const char* part :
             {"#!/bin/sh\n", "set -eu\n", "logs='/home/a b/reelpress-logs'\n",
              "mkdir -p -- \"$logs\"\n",
              "sbatch --parsable --job-name=reelpress --array=1-4 "
              "--cpus-per-task=2",
              "--output=\"$logs/reelpress-%A_%a.log\" <<'END_OF_TASK'\n",
              "exec '/opt/reel press/reelpress-batch' --shard "
              "\"$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT\" --resume -j 2 -r -- "
              "'/in/it'\\''s'\n",
              "--dependency=afterany:\"$array\"",
              "exec '/opt/reel press/reelpress-batch' --check -r -- '/in/it'\\''s'\n"}) {
            QVERIFY2(script.contains(QString::fromUtf8(part)), part);
        }
        // The check is submitted after the array, with the array's id.
        QVERIFY(script.indexOf("--array=") < script.indexOf("--dependency="));
    }

    void aLineBreakRefusesAPrintedLine_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << "/in/clip.flv" << false;
        // Blanks, tabs, quotes and shell signs are no reason to refuse; a line break is, since
        // each printed command has to stay on one line.
        QTest::newRow("awkward") << "/in/$(id) ;&\t'x'.flv" << false;
        QTest::newRow("line break") << "/in/evil\ntouch x #.flv" << true;
        QTest::newRow("line break in a folder") << "/in/a\nb/clip.flv" << true;
    }
    void aLineBreakRefusesAPrintedLine()
    {
        QFETCH(QString, source);
        QFETCH(bool, refused);
        // An empty refusal means the pair may be printed. The output stays the same harmless name,
        // so the source alone decides each row.
        QCOMPARE(!PrintedCommands::lineBreakRefusal(source, QStringLiteral("/out/x.avi")).isEmpty(),
                 refused);
    }
};

REEL_TEST_MAIN(TestBatchOrder, QCoreApplication)
#include "tst_BatchOrder.moc"
