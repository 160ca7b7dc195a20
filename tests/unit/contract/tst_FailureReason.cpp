// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/FailureReason.h"
#include "tests/support/TestSandbox.h"

#include <QtTest>

#include <cerrno>

using FailureReason::Weight;

// Follows an encoder's message from a raw log line to the sentence shown to the user. readLine
// weighs a single line and strips its tags, LastWord takes the lines of a log in order and keeps
// the error worth telling, and reason joins that word with the state of the output folder, the
// free space and a summary. systemError is checked alone for the wording of each error number. The
// two metatype declarations let the weight and the optional byte count travel as columns of the
// test tables.
Q_DECLARE_METATYPE(Weight)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace
{

// Turns one literal into log lines. Split keeps empty pieces, so the literals below have no line
// feed at their end, which would add an empty last line.
QList<QByteArray> lines(const char* text)
{
    return QByteArray(text).split('\n');
}

} // namespace

// One reason for a failed job in both programs: the encoder's last error, not its
// statistics; the system's error for the output in the user's words; the user's paths, never
// a descriptor's name; our summary last.
class TestFailureReason : public QObject
{
    Q_OBJECT

public:
    explicit TestFailureReason(TestSandbox&) {}

private Q_SLOTS:
    // Two texts are expected from each raw line: line loses only the level tag, while message also
    // loses the component in front, such as [aac @ 0x55d].
    void readsTheEncodersLevelOfALine_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<Weight>("weight");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("tagged error")
            << QByteArray("[error] Output file #0 does not contain any "
                          "stream")
            << Weight::Error << QByteArray("Output file #0 does not contain any stream")
            << QByteArray("Output file #0 does not contain any stream");
        // The level stands behind the component here, so it has to be cut out of the middle: line
        // keeps the component, message starts at Packet.
        QTest::newRow("component and level")
            << QByteArray("[flv @ 0x55a2166040c0] [warning] Packet corrupt (stream = 1)")
            << Weight::Warning << QByteArray("[flv @ 0x55a2166040c0] Packet corrupt (stream = 1)")
            << QByteArray("Packet corrupt (stream = 1)");
        // Fatal has no weight of its own and counts as an error.
        QTest::newRow("tagged fatal") << QByteArray("[fatal] a.flv: could not find codec")
                                      << Weight::Error << QByteArray("a.flv: could not find codec")
                                      << QByteArray("a.flv: could not find codec");
        QTest::newRow("tagged statistics")
            << QByteArray("[aac @ 0x5629a2f1bb00] [info] Qavg: 62276.668") << Weight::Note
            << QByteArray("[aac @ 0x5629a2f1bb00] Qavg: 62276.668")
            << QByteArray("Qavg: 62276.668");
        // Only the one blank that belongs to the tag goes with it: three blanks after [info] leave
        // an indent of two.
        QTest::newRow("header block keeps its indent")
            << QByteArray("[info]   Duration: 00:00:02.00, start: 0.000000") << Weight::Note
            << QByteArray("  Duration: 00:00:02.00, start: 0.000000")
            << QByteArray("  Duration: 00:00:02.00, start: 0.000000");
        // Without a level tag the words have to decide, and these are enough for an error.
        QTest::newRow("untagged error words")
            << QByteArray("/proc/self/fd/11: Invalid data found when processing input")
            << Weight::Error
            << QByteArray("/proc/self/fd/11: Invalid data found when processing input")
            << QByteArray("/proc/self/fd/11: Invalid data found when processing input");
        QTest::newRow("untagged statistics")
            << QByteArray("[aac @ 0x55d] Qavg: 62276.668") << Weight::Note
            << QByteArray("[aac @ 0x55d] Qavg: 62276.668") << QByteArray("Qavg: 62276.668");
        // The line contains the word error, yet it is a progress line; judged by that word alone,
        // each progress line would replace the real cause.
        QTest::newRow("untagged progress")
            << QByteArray("frame=   76 fps=0.0 q=2.0 size= 152kB time=00:00:03.04 error=0")
            << Weight::Note
            << QByteArray("frame=   76 fps=0.0 q=2.0 size= 152kB time=00:00:03.04 error=0")
            << QByteArray("frame=   76 fps=0.0 q=2.0 size= 152kB time=00:00:03.04 error=0");
        QTest::newRow("untagged size line")
            << QByteArray("size=     512kB time=00:00:04.41 bitrate= 950.1kbits/s") << Weight::Note
            << QByteArray("size=     512kB time=00:00:04.41 bitrate= 950.1kbits/s")
            << QByteArray("size=     512kB time=00:00:04.41 bitrate= 950.1kbits/s");
        // The word unknown in a stream description must not make it an error either.
        QTest::newRow("untagged stream line naming an unknown codec")
            << QByteArray("  Stream #0:1: Data: none (unknown)") << Weight::Note
            << QByteArray("  Stream #0:1: Data: none (unknown)")
            << QByteArray("  Stream #0:1: Data: none (unknown)");
        // Brackets inside a line are text; only those at its start can be tags.
        QTest::newRow("untagged note")
            << QByteArray("Press [q] to stop") << Weight::Note << QByteArray("Press [q] to stop")
            << QByteArray("Press [q] to stop");
        // These brackets hold neither a level nor a component with its address, so they stay in
        // both texts, and the words after them still give the weight.
        QTest::newRow("a bracket that is no tag")
            << QByteArray("[not a tag] Error opening output") << Weight::Error
            << QByteArray("[not a tag] Error opening output")
            << QByteArray("[not a tag] Error opening output");
        // A carriage return left at the end of a line is dropped, or it would end up in the middle
        // of the finished reason.
        QTest::newRow("carriage return")
            << QByteArray("[error] No space left on device\r") << Weight::Error
            << QByteArray("No space left on device") << QByteArray("No space left on device");
    }
    void readsTheEncodersLevelOfALine()
    {
        QFETCH(QByteArray, raw);
        QFETCH(Weight, weight);
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, message);
        const FailureReason::EncoderLine read = FailureReason::readLine(raw);
        QCOMPARE(read.weight, weight);
        QCOMPARE(read.line, line);
        QCOMPARE(read.message, message);
    }

    void keepsTheLastErrorNotTheLastLine_data()
    {
        QTest::addColumn<QList<QByteArray>>("log");
        QTest::addColumn<QByteArray>("word");
        // True when the error kept says that writing the output failed, as opposed to trouble with
        // the input or the streams.
        QTest::addColumn<bool>("writeFailed");
        // Of the two errors the later one wins, and the three statistics lines after it do not
        // displace it.
        QTest::newRow("full disk, statistics after the error")
            << lines("[info] Output #0, mp4, to '/out/a.mp4':\n"
                     "[error] Error writing trailer of /out/a.mp4: No space left on device\n"
                     "[error] Error closing file /out/a.mp4: No space left on device\n"
                     "[libx264 @ 0x5629a2efb680] [info] frame I:1     Avg QP: 5.55  size:  7493\n"
                     "[libx264 @ 0x5629a2efb680] [info] kb/s:479.07\n"
                     "[aac @ 0x5629a2f1bb00] [info] Qavg: 62276.668")
            << QByteArray("Error closing file /out/a.mp4: No space left on device") << true;
        // The last line is tagged fatal but names no cause, so it must not replace the error
        // before it.
        QTest::newRow("closing words left out")
            << lines("[error] Output file #0 does not contain any stream\n"
                     "[fatal] Conversion failed!")
            << QByteArray("Output file #0 does not contain any stream") << false;
        // A log with nothing worse than a warning leaves the word empty, and the reason then has
        // to come from elsewhere.
        QTest::newRow("a warning is no error")
            << lines("[image2 @ 0x1] [warning] Use a pattern such as %03d for an image sequence")
            << QByteArray() << false;
        QTest::newRow("write error of the muxer")
            << lines("[error] av_interleaved_write_frame(): Disk quota exceeded\n[info] size=1kB")
            << QByteArray("av_interleaved_write_frame(): Disk quota exceeded") << true;
        // Neither line carries a level, so this log depends on the words alone. The failure
        // concerns the input, so it does not count as a failed write.
        QTest::newRow("untagged encoder")
            << lines("Input #0, flv, from 'a.flv':\n"
                     "/proc/self/fd/11: Invalid data found when processing input\n"
                     "[aac @ 0x55d] Qavg: 62276.668")
            << QByteArray("/proc/self/fd/11: Invalid data found when processing input") << false;
        QTest::newRow("nothing said")
            << lines("[info] size=1kB time=00:00:01.00") << QByteArray() << false;
    }
    void keepsTheLastErrorNotTheLastLine()
    {
        QFETCH(QList<QByteArray>, log);
        QFETCH(QByteArray, word);
        QFETCH(bool, writeFailed);
        // The object carries its state from line to line, so the lines must go in log order and
        // each log needs a fresh one.
        FailureReason::LastWord last;
        for (const QByteArray& line : log)
            last.addLine(line);
        QCOMPARE(last.text(), word);
        QCOMPARE(last.outputWriteFailed(), writeFailed);
    }

    // Each row gives the facts about one failed job and the complete sentence expected. A folder
    // error of 0 means that the folder has none; other values are errno numbers.
    void buildsTheReason_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<int>("folderError");
        QTest::addColumn<std::optional<qint64>>("freeBytes");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("measured");
        QTest::addColumn<QString>("reason");
        // One GiB, far from full; the cast comes before the shift so that it is done in 64 bits.
        const std::optional<qint64> plenty = qint64(1) << 30;
        // A few kilobytes left must count as full, although the number is not zero.
        const std::optional<qint64> full = qint64(4096);
        // With a cause known, the summary moves into the parentheses, followed by a colon and the
        // measured part if there is one.
        QTest::newRow("no sound for MP3")
            << QByteArray("Output file #0 does not contain any stream") << 0 << plenty
            << "the encoder reported an error"
            << "nothing written"
            << "Output file #0 does not contain any stream (the encoder reported an error: "
               "nothing written)";
        // The encoder was given a descriptor and names that; the user must read the source path
        // instead.
        QTest::newRow("corrupt source by its descriptor")
            << QByteArray("/proc/self/fd/11: Invalid data found when processing input") << 0
            << plenty << "the encoder reported an error"
            << ""
            << "/home/u/My Videos/a.flv: Invalid data found when processing input (the encoder "
               "reported an error)";
        // pipe:0 stands for the source just as the descriptor does, and is replaced in the same
        // way.
        QTest::newRow("source as a pipe")
            << QByteArray("pipe:0: Invalid data found when processing input") << 0 << plenty
            << "the encoder reported an error"
            << ""
            << "/home/u/My Videos/a.flv: Invalid data found when processing input (the encoder "
               "reported an error)";
        // The encoder gave no word, so the 4096 free bytes supply the cause. The device is named
        // by the output's folder, /out.
        QTest::newRow("full device, the encoder silent")
            << QByteArray() << 0 << full << "the output is not as long as the job"
            << "wrote 4.4 of 12.05 s, 483328 bytes"
            << "no space left on the device for /out (the output is not as long as the job: "
               "wrote 4.4 of 12.05 s, 483328 bytes)";
        // Encoder and free space tell the same story, so it is told once, in the wording used for
        // system errors and without the temporary file's name.
        QTest::newRow("full device, the encoder says so")
            << QByteArray("Error closing file /out/.a.mp4.part: No space left on device") << 0
            << full << "the output could not be written whole"
            << ""
            << "no space left on the device for /out (the output could not be written whole)";
        // Little free space alone does not prove the cause: the encoder names an error that has
        // nothing to do with writing, so its word stands and the device is not mentioned.
        QTest::newRow("full device after another error")
            << QByteArray("Output file #0 does not contain any stream") << 0 << full
            << "the encoder reported an error"
            << ""
            << "Output file #0 does not contain any stream (the encoder reported an error)";
        // The encoder's line only repeats what the folder error says, so it is left out.
        QTest::newRow("read-only folder")
            << QByteArray("/out/a.mp4: Read-only file system") << EROFS << plenty
            << "the encoder reported an error"
            << "nothing written"
            << "the folder /out cannot be written: its device is read-only (the encoder reported "
               "an error: nothing written)";
        // Here the encoder's line does not name the permission problem, so it is kept: the
        // folder's error comes first, then the encoder's word after a semicolon.
        QTest::newRow("folder without permission, the encoder says more")
            << QByteArray("Could not write header for output file #0") << EACCES << plenty
            << "the encoder reported an error"
            << ""
            << "the folder /out cannot be written: permission denied; Could not write header for "
               "output file #0 (the encoder reported an error)";
        QTest::newRow("temporary output named as the user's")
            << QByteArray("Error opening output /out/.a.mp4.part: Invalid argument") << 0 << plenty
            << "the encoder reported an error"
            << ""
            << "Error opening output /out/a.mp4: Invalid argument (the encoder reported an "
               "error)";
        // With no word, no folder error and enough space, the summary itself becomes the reason
        // and only the measured part goes into the parentheses.
        QTest::newRow("no cause known")
            << QByteArray() << 0 << plenty << "the output is not as long as the job"
            << "wrote 1 of 3 s, 2989 bytes"
            << "the output is not as long as the job (wrote 1 of 3 s, "
               "2989 bytes)";
        // An unknown amount of free space must not be read as none. With nothing measured either,
        // the summary stands alone without parentheses.
        QTest::newRow("free space unknown")
            << QByteArray() << 0 << std::optional<qint64>() << "the encoder crashed"
            << ""
            << "the encoder crashed";
    }
    void buildsTheReason()
    {
        QFETCH(QByteArray, word);
        QFETCH(int, folderError);
        QFETCH(std::optional<qint64>, freeBytes);
        QFETCH(QString, summary);
        QFETCH(QString, measured);
        QFETCH(QString, reason);
        FailureReason::Facts facts;
        facts.encoderWord = word;
        facts.folderError = folderError;
        facts.freeBytes = freeBytes;
        facts.outputPath = QStringLiteral("/out/a.mp4");
        facts.sourcePath = QStringLiteral("/home/u/My Videos/a.flv");
        // Pairs of a name the encoder may print and the name to show for it; here the temporary
        // output gives way to the file the user asked for.
        facts.names = {{QStringLiteral("/out/.a.mp4.part"), QStringLiteral("/out/a.mp4")}};
        facts.summary = summary;
        facts.measured = measured;
        const QString built = FailureReason::reason(facts);
        QCOMPARE(built, reason);
        // Checked for each row, so a new row that expected a descriptor's path in its text would
        // fail here as well.
        QVERIFY(!built.contains(QLatin1String("/proc/self/fd")));
    }

    // The same output path is used throughout. Errors about the place name its folder, /x/y, while
    // errors about the file name /x/y/a.mp4.
    void saysTheSystemsErrorInTheUsersWords_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("words");
        QTest::newRow("full") << ENOSPC << "no space left on the device for /x/y";
        QTest::newRow("quota") << EDQUOT << "the disk quota for /x/y is used up";
        QTest::newRow("read-only")
            << EROFS << "the folder /x/y cannot be written: its device is read-only";
        QTest::newRow("permission")
            << EACCES << "the folder /x/y cannot be written: permission denied";
        QTest::newRow("missing") << ENOENT << "the folder /x/y does not exist";
        QTest::newRow("too large") << EFBIG << "the output /x/y/a.mp4 is too large for its device";
        // Stands for the errors without a sentence of their own: the system's description follows
        // the path, beginning in lower case to fit the sentence.
        QTest::newRow("other") << EIO
                               << "the output /x/y/a.mp4 cannot be written: input/output error";
    }
    void saysTheSystemsErrorInTheUsersWords()
    {
        QFETCH(int, error);
        QFETCH(QString, words);
        QCOMPARE(FailureReason::systemError(error, QStringLiteral("/x/y/a.mp4")), words);
    }

    // A long encoder line is cut, so that a tooltip or a terminal line stays readable.
    void cutsAnOverlongEncoderLine()
    {
        FailureReason::Facts facts;
        // 7 + 2000 = 2007 characters, well beyond the 400 allowed for the whole reason below.
        facts.encoderWord = "Error: " + QByteArray(2000, 'x');
        facts.summary = QStringLiteral("the encoder reported an error");
        const QString built = FailureReason::reason(facts);
        QVERIFY2(built.size() < 400, qPrintable(built));
        // Only the encoder's word is shortened and marked with dots; the summary after it must
        // survive whole, so the cut has to come before the two are joined.
        QVERIFY(built.endsWith(QLatin1String("... (the encoder reported an error)")));
    }
};

REEL_TEST_MAIN(TestFailureReason, QCoreApplication)
#include "tst_FailureReason.moc"
