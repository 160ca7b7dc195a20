// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/MediaFacts.h"
#include "batch/MediaReading.h"
#include "batch/ReaderMessages.h"
#include "tests/support/TestSandbox.h"

#include <QtTest>

#include <cerrno>

// Checks the texts that pass between the program and its media reader, and the verdicts drawn from
// them. Facts, requests and answers are written out and parsed back, which has to give equal
// values, while malformed messages have to give nothing. Further tests turn an answer's ending
// into words for the user and compare an output's facts with those of its source. An empty text
// means that nothing is wrong in both of these. The declarations here let facts, answers and kinds
// of work serve as columns of test data.
Q_DECLARE_METATYPE(MediaFacts)
Q_DECLARE_METATYPE(ReaderMessages::Answer)
Q_DECLARE_METATYPE(ReaderMessages::Work)

// What the reader tells of a file, how it says it, and when an output does not pass for its
// source.
class TestBatchChecks : public QObject
{
    Q_OBJECT

public:
    explicit TestBatchChecks(TestSandbox&) {}

private:
    // Sets just the codecs and the length; the other fields keep their defaults. An empty codec
    // stands for a stream that is not there, and an empty optional for a length that is not known.
    static MediaFacts facts(const char* video, const char* audio, std::optional<double> seconds)
    {
        MediaFacts f;
        f.videoCodec = QString::fromLatin1(video);
        f.audioCodec = QString::fromLatin1(audio);
        f.contentSeconds = seconds;
        return f;
    }

private Q_SLOTS:
    void theReadersFactsComeBackAsTheyWent_data()
    {
        QTest::addColumn<MediaFacts>("facts");
        MediaFacts full = facts("h264", "aac", 63.06);
        full.headerSeconds = 63.08;
        full.audioRate = 22050;
        full.audioChannels = QStringLiteral("mono");
        full.picture.size = FrameSize{640, 360};
        // A rate and an aspect with long fractions show whether the text carries enough digits for
        // the facts to compare equal after the trip.
        full.picture.frameRate = 29.97002997002997;
        full.picture.sampleAspect = 4.0 / 3;
        full.format = "flv";
        QTest::newRow("everything") << full;
        QTest::newRow("sound only") << facts("", "mp3", 2.04);
        // Facts with nothing set have to come back unset, not as zeros or empty values that count
        // as known.
        QTest::newRow("nothing") << MediaFacts();
    }
    void theReadersFactsComeBackAsTheyWent()
    {
        QFETCH(MediaFacts, facts);
        QCOMPARE(parseFactsText(factsText(facts)), facts);
        // A copy's answer: the source's facts, then the output's after a prefix.
        MediaFacts output = facts;
        // The length differs from that of each row, so an output mixed up with its source would be
        // noticed.
        output.contentSeconds = 1.5;
        const QByteArray both = factsText(facts) + factsText(output, "out-");
        // Both sets lie in one text and each parse takes its own: without a prefix the "out-"
        // lines are passed over, with it the others are.
        QCOMPARE(parseFactsText(both), facts);
        QCOMPARE(parseFactsText(both, "out-"), output);
    }

    void aValueCannotAddAFact()
    {
        MediaFacts f = facts("h264", "", 3);
        // Written out as it is, this format would add two lines that look like facts: a header
        // length of 1 and an output length of 99. Both have to be absent after parsing, while the
        // true length of 3 stays.
        f.format = "flv\nheader=1\nout-content=99";
        const MediaFacts read = parseFactsText(factsText(f));
        QVERIFY(read.headerSeconds == std::nullopt);
        QCOMPARE(parseFactsText(factsText(f), "out-").contentSeconds, std::nullopt);
        QCOMPARE(read.contentSeconds, std::optional<double>(3));
    }

    void requestsAndAnswersKeepTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("plain") << QByteArray("/media/clip.flv");
        // The path holds a line that looks like a message's head, so only the first line break may
        // end the head; the rest belongs to the path.
        QTest::newRow("a line break and blanks") << QByteArray("/media/a\n1 2 3\nb.flv");
        QTest::newRow("not UTF-8") << QByteArray("/media/caf\xe9 \xff.flv");
    }
    void requestsAndAnswersKeepTheirBytes()
    {
        using namespace ReaderMessages;
        QFETCH(QByteArray, path);
        for (const Work work : {Work::Copy, Work::HeldCopy}) {
            // The number is the largest that 32 unsigned bits hold, so a parser using a signed
            // 32-bit number would lose it.
            const Request request{4294967295u, work, 600000, path};
            QCOMPARE(parseRequest(requestBytes(request)), std::optional<Request>(request));
        }
        // A go names its request alone.
        const Request go{9, Work::Go, 0, {}};
        // Here an empty path is accepted, while a request for other work without one is refused
        // further down.
        QCOMPARE(parseRequest(requestBytes(go)), std::optional<Request>(go));
        // The text has a line break of its own before the path, so an answer's body has to be kept
        // whole, not read line by line.
        const Answer answer{7, Ending::Failed, 0, "words\n" + path};
        QCOMPARE(parseAnswer(answerBytes(answer)), std::optional<Answer>(answer));
        // Whether a copy had started is told with every ending.
        const Answer copying{8, Ending::Signalled, 11, path, true};
        QCOMPARE(parseAnswer(answerBytes(copying)), std::optional<Answer>(copying));
    }

    void brokenAnswersAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // An answer's head has four words, the last telling whether a copy had started. This one
        // stops after three, though its body is well formed.
        QTest::newRow("no copying word") << QByteArray("1 d 0\nheader=2\n");
        QTest::newRow("a copying word not 0 or 1") << QByteArray("1 d 0 2\nheader=2\n");
        // The other three words are good, so the refusal can only come from the letter.
        QTest::newRow("unknown ending") << QByteArray("1 z 0 0\n");
    }
    void brokenAnswersAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!ReaderMessages::parseAnswer(bytes));
    }

    void brokenMessagesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        // The words are complete, but no line break closes the head, as in a message that was cut
        // short.
        QTest::newRow("no head end") << QByteArray("1 p 20000");
        QTest::newRow("unknown work") << QByteArray("1 q 20000\n/a.flv");
        QTest::newRow("no path") << QByteArray("1 p 20000\n");
        QTest::newRow("negative bound") << QByteArray("1 p -5\n/a.flv");
        QTest::newRow("word for a number") << QByteArray("one p 20000\n/a.flv");
        // A request's head has three words, one fewer than an answer's, so a fourth is an error
        // and not something to skip.
        QTest::newRow("extra word") << QByteArray("1 p 2 3\n/a.flv");
    }
    void brokenMessagesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!ReaderMessages::parseRequest(bytes));
    }

    void aReadingThatEndedBadlySaysHow_data()
    {
        using namespace ReaderMessages;
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<Work>("work");
        QTest::addColumn<QString>("reason");
        // The number in an answer is read according to its ending: here a signal, in the next row
        // a time in milliseconds (20000 gives "20 s"), and for a file that did not open an errno
        // value.
        QTest::newRow("crash") << Answer{1, Ending::Signalled, 11, {}} << Work::Probe
                               << "the reader of /m/a.flv ended by signal 11";
        QTest::newRow("hang") << Answer{1, Ending::TimedOut, 20000, {}} << Work::Probe
                              << "the reader of /m/a.flv gave no answer in 20 s";
        QTest::newRow("the libraries' words")
            << Answer{1, Ending::Failed, 0, "Invalid data found when processing input"}
            << Work::Probe
            << "/m/a.flv: Invalid data found when processing input (the encoder reported an "
               "error)";
        // A reading that went well has no failure to tell, so the reason is empty and the facts in
        // the body are not shown.
        QTest::newRow("facts") << Answer{1, Ending::Done, 0, "header=2\n"} << Work::Probe << "";
        // A source MP4 does not take as it is: read, not failed.
        QTest::newRow("not copied")
            << Answer{1, Ending::NotCopied, 0, "header=2\n"} << Work::Copy << "";
        // As the engine words a source it cannot read.
        QTest::newRow("a pipe") << Answer{1, Ending::NotRegular, 0, {}} << Work::Probe
                                << "the source /m/a.flv is not a regular file";
        QTest::newRow("gone") << Answer{1, Ending::NotOpened, ENOENT, {}} << Work::Probe
                              << "the source: /m/a.flv is missing";
        // ENOENT has words of its own, "is missing"; this errno is told in the system's words
        // instead.
        QTest::newRow("not allowed") << Answer{1, Ending::NotOpened, EACCES, {}} << Work::Probe
                                     << "the source: /m/a.flv cannot be opened: Permission denied";
        // A check reads outputs through: they are named as outputs.
        QTest::newRow("an output that is a pipe")
            << Answer{1, Ending::NotRegular, 0, {}} << Work::Read
            << "the output /m/a.flv is not a regular file";
        QTest::newRow("an output gone") << Answer{1, Ending::NotOpened, ENOENT, {}} << Work::Read
                                        << "the output: /m/a.flv is missing";
    }
    void aReadingThatEndedBadlySaysHow()
    {
        QFETCH(ReaderMessages::Answer, answer);
        QFETCH(ReaderMessages::Work, work);
        QTEST(MediaReading::failureOf(answer, QStringLiteral("/m/a.flv"), work), "reason");
    }

    void anOutputPassesWithTheSourcesStreamsAndItsLength_data()
    {
        QTest::addColumn<MediaFacts>("source");
        QTest::addColumn<MediaFacts>("output");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("videoWanted");
        QTest::addColumn<QString>("problem");
        const MediaFacts source = facts("flv1", "mp3", 12);
        // The output is 0.04 s longer than expected, and its codecs differ from the source's: a
        // stream has to be there, not to have the same codec.
        QTest::newRow("good") << source << facts("h264", "aac", 12.04) << 12.0 << true << "";
        // 11.6 is 0.4 s short of 12, inside the half second that is allowed either way.
        QTest::newRow("within half a second")
            << source << facts("h264", "aac", 11.6) << 12.0 << true << "";
        // 9.12 s are missing. Both lengths are written with two decimals, so 12 appears as
        // "12.00".
        QTest::newRow("a truncated run") << source << facts("h264", "aac", 2.88) << 12.0 << true
                                         << "the output is 2.88 s long; expected 12.00 s";
        QTest::newRow("too long") << source << facts("h264", "aac", 13) << 12.0 << true
                                  << "the output is 13.00 s long; expected 12.00 s";
        QTest::newRow("no video") << source << facts("", "aac", 12) << 12.0 << true
                                  << "the output has no video";
        // The missing video is no problem here because videoWanted is false, although the source
        // has one.
        QTest::newRow("sound only, as asked")
            << source << facts("", "mp3", 12) << 12.0 << false << "";
        QTest::newRow("no sound") << source << facts("h264", "", 12) << 12.0 << true
                                  << "the output has no sound";
        // Sound is asked of the output only when the source has some.
        QTest::newRow("a silent source")
            << facts("flv1", "", 12) << facts("h264", "", 12) << 12.0 << true << "";
        // Both codecs are there but no length is known, which is reported as nothing to play and
        // not as a wrong length.
        QTest::newRow("nothing read") << source << facts("h264", "aac", std::nullopt) << 12.0
                                      << true << "the output holds nothing to play";
    }
    void anOutputPassesWithTheSourcesStreamsAndItsLength()
    {
        QFETCH(MediaFacts, source);
        QFETCH(MediaFacts, output);
        QFETCH(double, expected);
        QFETCH(bool, videoWanted);
        QTEST(outputProblem(source, output, expected, videoWanted), "problem");
    }
};

REEL_TEST_MAIN(TestBatchChecks, QCoreApplication)
#include "tst_BatchChecks.moc"
