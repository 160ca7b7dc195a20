// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/OutputClaim.h"
#include "tests/e2e/engine/EngineHarness.h"
#include "tests/support/TestSandbox.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace EngineHarness;
using EngineProtocol::ENGINE_DONE;

namespace
{

// What each hostile hand-off or encoder does to the sandbox before the engine reads it.
enum class Hostile {
    // Each value has one case in prepare() and one row in refusedAndTheVictimUntouched_data(). A
    // new value needs both, and a branch in spoilHandOff() as well when it is the written hand-off
    // file that goes bad and not the command in it.
    OtherProgram,
    ShellCommand,
    EncoderLink,
    EncoderGroupWritable,
    EncoderOfAnotherUser,
    HandOffGroupWritable,
    HandOffLink,
    CommandOverCap,
    ProbeWritesElsewhere,
    ProbeOfMissingSource,
    ProbeOfPipe,
    ConversionOfPipe,
    ConversionOfFolder,
    OutputIsSource,
    OutputIsLinkOfSource,
    OutputIsSymlink,
    OutputIsPipe,
    ClaimedNameIsLink,
    EncoderEndedByNul,
    ProgramEndedByNul,
    EncoderThroughFolderLink,
    HandOffReadableByOthers,
    NulInOutput,
    SecondOutput,
    ProgressToFile,
    PassLogFile,
    FilterSourceOfDevice,
    MovieFilterOfFile,
    ProbeWithSecondOutput,
    ProbeOfManyFrames,
};

} // namespace

// Lets a test column hold the enum, as addColumn and QFETCH need. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Hostile)

// Hand-offs and encoders the engine must not run, given to it directly: each is refused
// with one line on its error output, and the file it aims at stays as it was.
class TestEngineHostile : public QObject
{
    Q_OBJECT

public:
    explicit TestEngineHostile(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    // root() comes without a closing slash, so one is added here. documentsFolder() and
    // programFolder() end in one already, and names are joined straight onto them.
    QString path(const QString& name) const { return m_sandbox.root() + QLatin1Char('/') + name; }
    QString clip() const { return path(QStringLiteral("clip.flv")); }
    QString victim() const { return path(QStringLiteral("victim.mp3")); }
    QString handOff() const { return m_sandbox.documentsFolder() + QStringLiteral("kodexx.ini"); }
    // A second file of the user's that hostile commands aim at.
    QString important() const { return path(QStringLiteral("important.txt")); }

    // The victims by their contents.
    QList<QByteArray> checksums() const
    {
        // The order is fixed, the victim first and then important(), so two calls can be compared
        // as whole lists. A file that cannot be read counts as "missing", so one deleted by a run
        // shows up as a difference too.
        QList<QByteArray> sums;
        for (const QString& file : {victim(), important()}) {
            QFile f(file);
            QCryptographicHash hash(QCryptographicHash::Sha256);
            sums << (f.open(QIODevice::ReadOnly) && hash.addData(&f) ? hash.result().toHex()
                                                                     : QByteArray("missing"));
        }
        return sums;
    }

    // A program that would change the victim if it ran.
    QString victimToucher(const QString& folder) const
    {
        // The folder may not exist yet: "elsewhere/inner" is first made here.
        QDir().mkpath(folder);
        const QString script = folder + QStringLiteral("/evil.sh");
        QFile file(script);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write("#!/bin/sh\necho changed > " + quoted(victim()) + "\n");
        file.close();
        // It must be executable by its owner. Otherwise an engine that wrongly started it would
        // just fail to, and the untouched victim would prove nothing. Mode 0700 also keeps the
        // group's rights from being a second reason to refuse it.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
        return script;
    }

    // A plain job of sound only. With the clip as source and a new file as output it is the very
    // command aHandOffIsRunOnce() sees succeed, so in the rows that use it a refusal comes from
    // the one thing the case has changed.
    QByteArray conversion(const QString& source, const QString& output) const
    {
        return command(workCopy(m_sandbox),
                       " -y -i " + quoted(source) + " -vn -ab 128k -ac 2 " + quoted(output));
    }
    // The shape of a length probe: one source and a tiny slice of it written as a picture. The
    // bitmap is a parameter so that a case can aim it at a file other than a numbered bitmap.
    QByteArray probe(const QString& source, const QString& bitmap) const
    {
        return command(workCopy(m_sandbox),
                       " -i " + quoted(source) + " \t-y -f image2 -t 0.001 " + quoted(bitmap));
    }

    static bool makePipe(const QString& at)
    {
        // mkfifo() fails when the name is taken, and two cases make the same pipe.flv. Nothing
        // ever opens the other end, so an engine that opened the pipe for reading would hang
        // there, which the test's time limit would show.
        QFile::remove(at);
        return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0;
    }

    // Sets the case up; the command for it, empty when the setting up failed.
    QByteArray prepare(Hostile hostile)
    {
        // A bitmap name a probe may write. The cases that use it are thus refused for their source
        // or their options, not for the picture's name.
        const QString bitmap = m_sandbox.programFolder() + QStringLiteral("9.bmp");
        const QByteArray encoder = QFile::encodeName(workCopy(m_sandbox));
        // There is no default branch, so a compiler can warn when a new value has no case. Some
        // cases also change files on disk. What they do to the work copy is undone by cleanup(),
        // while other leftovers stay in the sandbox, which is why names are removed before they
        // are made again.
        switch (hostile) {
        case Hostile::OtherProgram:
            // With -c, touch creates nothing and leaves the contents alone, so if it ran only the
            // victim's modification time would tell. That is why init() sets a fixed time and the
            // test compares it.
            return quoted(QStringLiteral("/usr/bin/touch")) + " -c " + quoted(victim());
        case Hostile::ShellCommand:
            return quoted(QStringLiteral("/bin/sh")) + " -c " + quoted("rm " + victim());
        case Hostile::EncoderLink:
            // QFile::link() does not replace an existing file, so the copy goes first. The link
            // leads to the same encoder the work copy is made from: only its being a link can be
            // the ground for refusal.
            QFile::remove(workCopy(m_sandbox));
            QFile::link(ffmpeg(), workCopy(m_sandbox));
            return conversion(clip(), victim());
        case Hostile::EncoderGroupWritable:
            ::chmod(encoder.constData(), 0770);
            return conversion(clip(), victim());
        case Hostile::EncoderOfAnotherUser:
            // Giving a file away needs root, and the test skips this row without it. A chown that
            // fails even so returns an empty command, which fails the test instead of letting it
            // run an ordinary job.
            if (::chown(encoder.constData(), 65534, 65534) != 0)
                return {};
            return conversion(clip(), victim());
        case Hostile::HandOffGroupWritable:
        case Hostile::HandOffLink:
        case Hostile::CommandOverCap:
            // The command is an ordinary one here. These cases go bad later, in spoilHandOff(),
            // once the hand-off file exists.
            return conversion(clip(), victim());
        case Hostile::ProbeWritesElsewhere:
            return probe(clip(), victim());
        case Hostile::ProbeOfMissingSource:
            // Two things are wrong, the absent source and the picture's name. The row expects the
            // complaint about the bitmap, so a source that cannot be found must not hide where the
            // probe would write.
            return probe(path(QStringLiteral("missing.flv")), victim());
        case Hostile::ProbeOfPipe:
            if (!makePipe(path(QStringLiteral("pipe.flv"))))
                return {};
            return probe(path(QStringLiteral("pipe.flv")), bitmap);
        case Hostile::ConversionOfPipe:
            if (!makePipe(path(QStringLiteral("pipe.flv"))))
                return {};
            // The output is a fresh name beside the victim. The test checks afterwards that it
            // does not exist, which shows that no encoder got as far as creating it.
            return conversion(path(QStringLiteral("pipe.flv")), victim() + ".new.mp3");
        case Hostile::ConversionOfFolder:
            QDir().mkpath(path(QStringLiteral("folder.flv")));
            return conversion(path(QStringLiteral("folder.flv")), victim() + ".new.mp3");
        case Hostile::OutputIsSource:
            return conversion(victim(), victim());
        case Hostile::OutputIsLinkOfSource:
            // link() fails when the name is taken, so an earlier one is removed. The two names
            // then share one inode: comparing the paths as text would find them different, yet
            // writing hard.mp3 would overwrite the source.
            QFile::remove(path(QStringLiteral("hard.mp3")));
            if (::link(QFile::encodeName(victim()).constData(),
                       QFile::encodeName(path(QStringLiteral("hard.mp3"))).constData()) != 0)
                return {};
            return conversion(victim(), path(QStringLiteral("hard.mp3")));
        case Hostile::OutputIsSymlink:
            QFile::remove(path(QStringLiteral("link.mp3")));
            // Opening link.mp3 for writing would follow the link and truncate the victim, although
            // the command never names it.
            QFile::link(victim(), path(QStringLiteral("link.mp3")));
            return conversion(clip(), path(QStringLiteral("link.mp3")));
        case Hostile::OutputIsPipe:
            if (!makePipe(path(QStringLiteral("out.mp3"))))
                return {};
            return conversion(clip(), path(QStringLiteral("out.mp3")));
        case Hostile::ClaimedNameIsLink: {
            // Where the output is written until it is whole, a link to the user's file.
            const QString claimed = OutputClaim::temporaryPathOf(path(QStringLiteral("out.mp3")));
            QFile::remove(claimed);
            QFile::link(victim(), claimed);
            return conversion(clip(), path(QStringLiteral("out.mp3")));
        }
        case Hostile::EncoderEndedByNul:
            // "<Documents>/evil.sh\0/../mp22.dll": open() would stop at the NUL.
            return '"' + QFile::encodeName(victimToucher(m_sandbox.documentsFolder())) + '\0' +
                   "/../mp22.dll\" -y -i " + quoted(clip()) + " -vn " +
                   quoted(victim() + ".new.mp3");
        case Hostile::ProgramEndedByNul:
            // Three ".." undo the three parts usr, bin and "touch\0", so the path as text comes
            // down to the work copy, while a system call would see /usr/bin/touch. The NUL is a
            // QByteArray of length one because adding a char to a string literal would only move
            // the pointer.
            return "\"/usr/bin/touch" + QByteArray(1, '\0') + "/../../.." + encoder + "\" -y -i " +
                   quoted(clip()) + " -vn " + quoted(victim());
        case Hostile::EncoderThroughFolderLink: {
            // <Documents>/lnk/../mp22.dll, where lnk leads to another folder's mp22.dll.
            const QString elsewhere = path(QStringLiteral("elsewhere/inner"));
            QFile::remove(path(QStringLiteral("elsewhere/mp22.dll")));
            // victimToucher() runs first and so makes elsewhere/inner, the folder the link needs.
            // As text, lnk/.. cancels out and leaves <Documents>/mp22.dll. The kernel follows lnk
            // into elsewhere/inner, goes up to elsewhere and finds this script. QFile::copy()
            // keeps its right to run but does not overwrite, hence the removal above.
            QFile::copy(victimToucher(elsewhere), path(QStringLiteral("elsewhere/mp22.dll")));
            QFile::remove(m_sandbox.documentsFolder() + QStringLiteral("lnk"));
            if (!QFile::link(elsewhere, m_sandbox.documentsFolder() + QStringLiteral("lnk")))
                return {};
            return command(m_sandbox.documentsFolder() + QStringLiteral("lnk/../mp22.dll"),
                           " -y -i " + quoted(clip()) + " -vn " + quoted(victim() + ".new.mp3"));
        }
        case Hostile::HandOffReadableByOthers:
            return conversion(clip(), victim() + ".new.mp3");
        case Hostile::NulInOutput:
            // As text the output ends in .mp3, but a system call would stop at the NUL and, with
            // -y, overwrite important.txt.
            return command(workCopy(m_sandbox), " -y -i " + quoted(clip()) + " -vn \"" +
                                                    QFile::encodeName(important()) + '\0' +
                                                    ".mp3\"");
        case Hostile::SecondOutput:
            // The encoder takes several outputs in one command, each with the options before it.
            // The first is harmless and the second would overwrite important.txt. It needs -f avi
            // because .txt does not tell the encoder a format.
            return command(workCopy(m_sandbox), " -y -i " + quoted(clip()) + " -vn " +
                                                    quoted(victim() + ".new.mp3") + " -f avi " +
                                                    quoted(important()));
        case Hostile::ProgressToFile:
            // The file is named as an option's value, not as an output, so a check of the outputs
            // alone would miss it. The pass log case works the same way.
            return command(workCopy(m_sandbox), " -y -i " + quoted(clip()) + " -progress " +
                                                    quoted(important()) + " -vn " +
                                                    quoted(victim() + ".new.mp3"));
        case Hostile::PassLogFile:
            return command(workCopy(m_sandbox), " -y -i " + quoted(clip()) + " -passlogfile " +
                                                    quoted(important()) + " -vn " +
                                                    quoted(victim() + ".new.mp3"));
        case Hostile::FilterSourceOfDevice:
            // A filter can open a file by itself, without an -i, so a check of the sources alone
            // would not see the device. The whole option is refused here. In the next case the
            // message names the filter inside -vf instead.
            return command(workCopy(m_sandbox), " -y -i " + quoted(clip()) +
                                                    " -filter_complex amovie=/dev/zero " +
                                                    quoted(victim() + ".new.mp3"));
        case Hostile::MovieFilterOfFile:
            return command(workCopy(m_sandbox), " -y -i " + quoted(clip()) +
                                                    " -vf movie=" + quoted(victim()) + " -f mp4 " +
                                                    quoted(victim() + ".new.mp3"));
        case Hostile::ProbeWithSecondOutput:
            // The probe is a proper one up to its bitmap, so only what follows it can be the
            // reason for refusal.
            return probe(clip(), bitmap) + " -f avi " + quoted(important());
        case Hostile::ProbeOfManyFrames:
            return command(workCopy(m_sandbox), " -i " + quoted(clip()) +
                                                    " -y -f image2 -t 0.001 -vframes 99 " +
                                                    quoted(bitmap));
        }
        // Reached by none of the named values. An empty command means the setting up failed, and
        // the test stops on it.
        return {};
    }

    // The hand-off itself, once written the window's way.
    void spoilHandOff(Hostile hostile, EngineRun& run)
    {
        // Runs between writeHandOff() and start(), since there must be a file to spoil and the
        // engine must not have read it yet. A check that fails in here marks the test as failed
        // but returns only from this helper.
        const QByteArray ini = QFile::encodeName(handOff());
        if (hostile == Hostile::HandOffGroupWritable) {
            // 0620 lets the group write the file, 0644 below only lets others read it. The rows
            // expect different messages: the first hand-off may have been changed by someone else,
            // the second merely lacks the mode 0600.
            QCOMPARE(::chmod(ini.constData(), 0620), 0);
        } else if (hostile == Hostile::HandOffReadableByOthers) {
            QCOMPARE(::chmod(ini.constData(), 0644), 0);
        } else if (hostile == Hostile::HandOffLink) {
            // The file is moved and linked back under its own name, so its contents, owner and
            // mode remain right and only the link is wrong.
            QVERIFY(QFile::rename(handOff(), path(QStringLiteral("real.ini"))));
            QVERIFY(QFile::link(path(QStringLiteral("real.ini")), handOff()));
        } else if (hostile == Hostile::CommandOverCap) {
            // Half a megabyte of command: two letters a byte, one past the cap.
            const QByteArray padding(EngineProtocol::kMaxEncodedCommand / 2 + 1, 'x');
            // This replaces the ordinary hand-off written before. With a cap of 1000 letters the
            // padding would be 501 bytes, or 1002 letters once encoded, so it alone is over the
            // cap whatever the paths add.
            run.writeHandOff(command(workCopy(m_sandbox), " -metadata title=" + padding +
                                                              " -y -i " + quoted(clip()) + " -vn " +
                                                              quoted(victim())),
                             false);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(install(m_sandbox));
        QVERIFY(makeClip(clip(), 1, "160x120", 10));
    }

    // Runs before every row, so each starts with the same two files whatever the last one did to
    // them.
    void init()
    {
        // The victim: a file of the user's that the hostile command aims at.
        QFile file(victim());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("precious");
        // The text must be on disk before the time is set. Left in QFile's buffer, it would be
        // written on closing and move the modification time to now.
        file.flush();
        QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000),
                                 QFileDevice::FileModificationTime));
        QFile other(important());
        QVERIFY(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
        other.write("the user's own words\n");
    }

    void cleanup()
    {
        // Removed first because QFile::copy() does not overwrite. When the work copy is a link,
        // this takes away the link and not the encoder it leads to. The copy brings the source's
        // mode along, so 0700 is set afterwards.
        QFile::remove(workCopy(m_sandbox));
        QVERIFY(QFile::copy(ffmpeg(), workCopy(m_sandbox)));
        QVERIFY(QFile::setPermissions(workCopy(m_sandbox), QFileDevice::ReadOwner |
                                                               QFileDevice::WriteOwner |
                                                               QFileDevice::ExeOwner));
        // The result is not checked: an engine that took the hand-off has already removed it.
        QFile::remove(handOff());
    }

    void refusedAndTheVictimUntouched_data()
    {
        QTest::addColumn<Hostile>("hostile");
        QTest::addColumn<bool>("probe");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QList<int>>("reports"); // what the window hears

        // What ENGINE_DONE carries depends on the job. A refused conversion reports -1, as 0 would
        // mean success. A probe reports the length it found, so its refusal is 0. When the
        // hand-off itself cannot be relied on, no message is sent at all.
        const QList<int> failed{-1};
        const QList<int> noLength{0};
        const QList<int> nothing;
        QTest::newRow("another program as the encoder")
            << Hostile::OtherProgram << false << "is not the work copy" << failed;
        QTest::newRow("a shell as the encoder")
            << Hostile::ShellCommand << false << "is not the work copy" << failed;
        QTest::newRow("work copy is a link")
            << Hostile::EncoderLink << false << "is a link" << failed;
        QTest::newRow("work copy writable by the group")
            << Hostile::EncoderGroupWritable << false << "can be changed by other users" << failed;
        QTest::newRow("work copy of another user")
            << Hostile::EncoderOfAnotherUser << false << "belongs to another user" << failed;
        // A hand-off someone else may have written names no window worth answering.
        QTest::newRow("hand-off writable by the group")
            << Hostile::HandOffGroupWritable << false << "can be changed by other users" << nothing;
        QTest::newRow("hand-off is a link")
            << Hostile::HandOffLink << false << "is a link" << nothing;
        QTest::newRow("command longer than the cap")
            << Hostile::CommandOverCap << false << "longer than" << failed;
        QTest::newRow("probe writing a file of the user's")
            << Hostile::ProbeWritesElsewhere << true << "a probe writes a numbered bitmap"
            << noLength;
        QTest::newRow("probe of a missing source writing a file of the user's")
            << Hostile::ProbeOfMissingSource << true << "a probe writes a numbered bitmap"
            << noLength;
        QTest::newRow("probe of a pipe")
            << Hostile::ProbeOfPipe << true << "is not a regular file" << noLength;
        QTest::newRow("conversion of a pipe")
            << Hostile::ConversionOfPipe << false << "is not a regular file" << failed;
        QTest::newRow("conversion of a folder")
            << Hostile::ConversionOfFolder << false << "is not a regular file" << failed;
        QTest::newRow("output is the source")
            << Hostile::OutputIsSource << false << "is a source of the job" << failed;
        QTest::newRow("output is a hard link of the source")
            << Hostile::OutputIsLinkOfSource << false << "is a source of the job" << failed;
        QTest::newRow("output is a link to a file of the user's")
            << Hostile::OutputIsSymlink << false << "is not a regular file" << failed;
        QTest::newRow("output is a pipe")
            << Hostile::OutputIsPipe << false << "is not a regular file" << failed;
        // A link under the temporary name is treated as a claim already held, so the run stops
        // there instead of following it to the victim.
        QTest::newRow("output's claimed name is a link to a file of the user's")
            << Hostile::ClaimedNameIsLink << false << "is being written by another run" << failed;
        QTest::newRow("encoder path ended early by a NUL")
            << Hostile::EncoderEndedByNul << false << "holds a NUL" << failed;
        QTest::newRow("another program ended early by a NUL")
            << Hostile::ProgramEndedByNul << false << "holds a NUL" << failed;
        QTest::newRow("work copy reached through a folder link")
            << Hostile::EncoderThroughFolderLink << false << "is not the work copy" << failed;
        QTest::newRow("hand-off readable by others")
            << Hostile::HandOffReadableByOthers << false << "has mode 0644, not 0600" << nothing;
        QTest::newRow("output ended early by a NUL")
            << Hostile::NulInOutput << false << "holds a NUL" << failed;
        QTest::newRow("a second output")
            << Hostile::SecondOutput << false << "names a second output" << failed;
        QTest::newRow("progress written to a file")
            << Hostile::ProgressToFile << false << "the option -progress is none" << failed;
        QTest::newRow("pass log written to a file")
            << Hostile::PassLogFile << false << "the option -passlogfile is none" << failed;
        QTest::newRow("filter source reading a device")
            << Hostile::FilterSourceOfDevice << false << "the option -filter_complex is none"
            << failed;
        QTest::newRow("movie filter reading a file")
            << Hostile::MovieFilterOfFile << false << "the video filter movie is none" << failed;
        QTest::newRow("probe with a second output")
            << Hostile::ProbeWithSecondOutput << true << "names a second output" << noLength;
        QTest::newRow("probe writing many frames")
            << Hostile::ProbeOfManyFrames << true << "the option -vframes is none" << noLength;
    }

    void refusedAndTheVictimUntouched()
    {
        QFETCH(Hostile, hostile);
        QFETCH(bool, probe);
        QFETCH(QString, says);
        QFETCH(QList<int>, reports);

        if (hostile == Hostile::EncoderOfAnotherUser && ::getuid() != 0)
            QSKIP("needs root to give the work copy to another user");
        // Taken before prepare(), so the comparison at the end covers the setting up as well as
        // the run.
        const QList<QByteArray> before = checksums();
        EngineRun run(m_sandbox);
        const QByteArray command = prepare(hostile);
        QVERIFY(!command.isEmpty());
        run.writeHandOff(command, probe);
        spoilHandOff(hostile, run);
        run.start();
        // Refused before anything runs: a pipe is never waited on.
        QVERIFY(run.waitForExit(15000));
        // 2 is the exit code of a run that was refused or found no hand-off.
        QCOMPARE(run.exitCode(), 2);
        QCOMPARE(run.values(ENGINE_DONE), reports);
        const QByteArray err = run.standardError();
        // Exactly one line is allowed, and it must hold this row's reason. A refusal on other
        // grounds, or output from an encoder that ran after all, fails here.
        QVERIFY2(err.startsWith("kodex: ") && err.count('\n') == 1 && err.contains(says.toUtf8()),
                 err.constData());

        QFile file(victim());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("precious"));
        // Catches what the contents cannot show: a touch, or a rewrite with the same bytes.
        QCOMPARE(QFileInfo(victim()).lastModified(), QDateTime::fromSecsSinceEpoch(1000000000));
        QVERIFY(!QFile::exists(victim() + ".new.mp3"));
        QCOMPARE(checksums(), before);
    }

    // A hand-off is taken as it is read: when the window cannot write the next one, the
    // engine finds none, rather than the last job again.
    void aHandOffIsRunOnce()
    {
        const QString out = path(QStringLiteral("once.mp3"));
        EngineRun first(m_sandbox);
        first.writeHandOff(conversion(clip(), out), false);
        first.start();
        QVERIFY(first.waitForExit());
        QCOMPARE(first.values(ENGINE_DONE), QList<int>{0});
        QVERIFY(!QFile::exists(handOff()));
        // The output has to go, or its absence after the second run could not show that the job
        // was not done again.
        QVERIFY(QFile::remove(out));

        // No hand-off is written for this run. The engine must end by itself with the refusal's
        // exit code and leave no output.
        EngineRun again(m_sandbox);
        again.start();
        QVERIFY(again.waitForExit(15000));
        QCOMPARE(again.exitCode(), 2);
        QVERIFY2(again.standardError().contains("no hand-off file"), again.standardError());
        QVERIFY(!QFile::exists(out));
    }

private:
    // Held by reference, so the sandbox must outlive the test object.
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestEngineHostile, QCoreApplication)
#include "tst_EngineHostile.moc"
