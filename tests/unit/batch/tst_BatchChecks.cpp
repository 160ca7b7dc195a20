#include "batch/MediaFacts.h"
#include "tests/support/TestSandbox.h"

#include <QtTest>

Q_DECLARE_METATYPE(MediaFacts)

// What a read-through of a file tells, and when an output does not pass for its source.
class TestBatchChecks : public QObject
{
    Q_OBJECT

public:
    explicit TestBatchChecks(TestSandbox&) {}

private:
    static MediaFacts facts(const char* video, const char* audio, std::optional<double> seconds)
    {
        MediaFacts f;
        f.videoCodec = QString::fromLatin1(video);
        f.audioCodec = QString::fromLatin1(audio);
        f.contentSeconds = seconds;
        return f;
    }

private Q_SLOTS:
    void readsTheStreamsAndTheLengthFromTheLog_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("channels");
        QTest::addColumn<double>("seconds"); // -1: none
        const QByteArray input =
            "Input #0, flv, from 'in.flv':\n"
            "  Duration: 00:00:03.08, start: 0.034000, bitrate: 109 kb/s\n"
            "  Stream #0:0: Video: flv1, yuv420p, 320x240, 25 fps, 25 tbr, 1k tbn\n"
            "  Stream #0:1: Audio: mp3, 44100 Hz, stereo, fltp, 128 kb/s\n";
        QTest::newRow("video and sound")
            << input + "Output #0, null, to 'pipe:':\n"
                       "  Stream #0:0: Video: h264 (High), yuv420p(progressive), 320x240, q=2-31\n"
                       "  Stream #0:1: Audio: aac (LC) (mp4a / 0x6134706D), 22050 Hz, mono, fltp\n"
                       "Stream mapping:\n"
                       "  Stream #0:0 -> #0:0 (copy)\n"
                       "frame=   75 fps=0.0 q=-1.0 Lsize=N/A time=00:01:03.06 bitrate=N/A "
                       "speed=4e+03x\n"
                       "video:16kB audio:23kB subtitle:0kB other streams:0kB global headers:0kB\n"
            << "h264"
            << "aac" << 22050 << "mono" << 63.06;
        QTest::newRow("sound only, with a stream and language tag")
            << QByteArray("Output #0, null, to 'pipe:':\n"
                          "  Stream #0:0(eng): Audio: mp3, 44100 Hz, stereo, fltp, 128 kb/s\n"
                          "size=N/A time=00:00:02.04 bitrate=N/A speed= 913x\n"
                          "video:0kB audio:32kB subtitle:0kB other streams:0kB\n")
            << ""
            << "mp3" << 44100 << "stereo" << 2.04;
        QTest::newRow("a stream without data is none")
            << QByteArray("Output #0, null, to 'pipe:':\n"
                          "  Stream #0:0[0x1](und): Video: h263 (s263 / 0x33363273), yuv420p\n"
                          "  Stream #0:1[0x2](und): Audio: aac (LC), 8000 Hz, mono, fltp\n"
                          "frame=   32 fps=0.0 q=-1.0 Lsize=N/A time=00:00:02.06 bitrate=N/A\n"
                          "video:45kB audio:0kB subtitle:0kB other streams:0kB\n")
            << "h263"
            << "" << 8000 << "mono" << 2.06;
        QTest::newRow("hours past the int range")
            << QByteArray("Output #0, null, to 'pipe:':\n"
                          "  Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, 128 kb/s\n"
                          "size=N/A time=1000000:00:00.50 bitrate=N/A speed= 913x\n"
                          "video:0kB audio:32kB subtitle:0kB other streams:0kB\n")
            << ""
            << "mp3" << 44100 << "stereo" << 3600000000.5;
        QTest::newRow("the input's streams alone count for nothing")
            << input + "in.flv: Invalid data found when processing input\n"
            << ""
            << "" << 0 << "" << -1.0;
    }
    void readsTheStreamsAndTheLengthFromTheLog()
    {
        QFETCH(QByteArray, log);
        const MediaFacts f = streamsOfReading(log.trimmed().split('\n'));
        QTEST(f.videoCodec, "video");
        QTEST(f.audioCodec, "audio");
        if (!f.audioCodec.isEmpty()) {
            QTEST(f.audioRate, "rate");
            QTEST(f.audioChannels, "channels");
        }
        QTEST(f.contentSeconds.value_or(-1), "seconds");
    }

    void anOutputPassesWithTheSourcesStreamsAndItsLength_data()
    {
        QTest::addColumn<MediaFacts>("source");
        QTest::addColumn<MediaFacts>("output");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("videoWanted");
        QTest::addColumn<QString>("problem");
        const MediaFacts source = facts("flv1", "mp3", 12);
        QTest::newRow("good") << source << facts("h264", "aac", 12.04) << 12.0 << true << "";
        QTest::newRow("within half a second")
            << source << facts("h264", "aac", 11.6) << 12.0 << true << "";
        QTest::newRow("a truncated run") << source << facts("h264", "aac", 2.88) << 12.0 << true
                                         << "the output is 2.88 s long; expected 12.00 s";
        QTest::newRow("too long") << source << facts("h264", "aac", 13) << 12.0 << true
                                  << "the output is 13.00 s long; expected 12.00 s";
        QTest::newRow("no video") << source << facts("", "aac", 12) << 12.0 << true
                                  << "the output has no video";
        QTest::newRow("sound only, as asked")
            << source << facts("", "mp3", 12) << 12.0 << false << "";
        QTest::newRow("no sound") << source << facts("h264", "", 12) << 12.0 << true
                                  << "the output has no sound";
        QTest::newRow("a silent source")
            << facts("flv1", "", 12) << facts("h264", "", 12) << 12.0 << true << "";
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
