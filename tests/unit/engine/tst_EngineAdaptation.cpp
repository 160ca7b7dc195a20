#include "engine/OptionAdaptation.h"
#include "tests/support/TestSandbox.h"

#include <QtTest>

using namespace OptionAdaptation;

Q_DECLARE_METATYPE(SourceFacts)
Q_DECLARE_METATYPE(FrameSize)

namespace
{

QList<QByteArray> words(const char* text)
{
    return QByteArray(text).split(' ');
}

QSet<QByteArray> names(const char* text)
{
    QSet<QByteArray> set;
    for (const QByteArray& n : QByteArray(text).split(' '))
        if (!n.isEmpty())
            set.insert(n);
    return set;
}

} // namespace

class TestEngineAdaptation : public QObject
{
    Q_OBJECT

public:
    explicit TestEngineAdaptation(TestSandbox&) {}

private Q_SLOTS:
    void adaptsCommands_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("encoders");
        QTest::addColumn<SourceFacts>("source");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray all = "libx264 libxvid libopencore_amrnb aac";
        const SourceFacts none;
        QTest::newRow("libfaac becomes aac")
            << QByteArray("-y -i a.flv -f mp4 -vcodec libx264 -s 320x240 -acodec libfaac -ac 2 -ab "
                          "128k o.mp4")
            << all << none
            << QByteArray("-y -i a.flv -f mp4 -vcodec libx264 -s 320x240 -acodec aac -ac 2 -ab "
                          "128k o.mp4");
        QTest::newRow("libamr_nb with opencore")
            << QByteArray("-y -i a.flv -f 3gp -vcodec mpeg4 -s 176x144 -acodec libamr_nb -ac 1 "
                          "o.3gp")
            << all << none
            << QByteArray("-y -i a.flv -f 3gp -vcodec mpeg4 -s 176x144 -acodec libopencore_amrnb "
                          "-ac 1 o.3gp");
        QTest::newRow("libamr_nb without opencore")
            << QByteArray("-y -i a.flv -f 3gp -vcodec mpeg4 -s 176x144 -acodec libamr_nb -ac 1 "
                          "o.3gp")
            << QByteArray("aac") << none
            << QByteArray("-y -i a.flv -f 3gp -vcodec mpeg4 -s 176x144 -acodec aac -ac 1 o.3gp");
        QTest::newRow("libxvid present")
            << QByteArray("-y -i a.flv -f mp4 -vcodec libxvid -b 1024k -s 320x240 o.mp4") << all
            << none << QByteArray("-y -i a.flv -f mp4 -vcodec libxvid -b 1024k -s 320x240 o.mp4");
        QTest::newRow("libxvid missing")
            << QByteArray("-y -i a.flv -f mp4 -vcodec libxvid -b 1024k -s 320x240 o.mp4")
            << QByteArray("aac") << none
            << QByteArray("-y -i a.flv -f mp4 -vcodec mpeg4 -vtag xvid -b 1024k -s 320x240 o.mp4");
        QTest::newRow("xvid stand-in gets an even size")
            << QByteArray("-y -i a.flv -vcodec libxvid -s 321x241 o.mp4") << QByteArray() << none
            << QByteArray("-y -i a.flv -vcodec mpeg4 -vtag xvid -s 320x240 o.mp4");
        QTest::newRow("x264 odd size")
            << QByteArray("-y -i a.flv -vcodec libx264 -s 321x241 o.mp4") << all << none
            << QByteArray("-y -i a.flv -vcodec libx264 -s 320x240 o.mp4");
        QTest::newRow("wmv odd height")
            << QByteArray("-y -i a.flv -vcodec wmv2 -s 320x241 o.wmv") << all << none
            << QByteArray("-y -i a.flv -vcodec wmv2 -s 320x240 o.wmv");
        QTest::newRow("wmv original is made even")
            << QByteArray("-y -i a.flv -vcodec wmv1 -b 500k -ac 2 o.wmv") << all << none
            << QByteArray("-y -i a.flv -vcodec wmv1 -b 500k -ac 2 -vf "
                          "scale=trunc(iw/2)*2:trunc(ih/2)*2 o.wmv");
        QTest::newRow("mpeg original is made even")
            << QByteArray("-y -i a.flv -vcodec mpeg2video -b 2000k o.mpg") << all << none
            << QByteArray("-y -i a.flv -vcodec mpeg2video -b 2000k -vf "
                          "scale=trunc(iw/2)*2:trunc(ih/2)*2 o.mpg");
        QTest::newRow("mpeg1 of a 15 fps source")
            << QByteArray("-y -i a.flv -vcodec mpeg1video -b 2000k -s 320x240 o.mpg") << all
            << SourceFacts{FrameSize{320, 240}, 15.0}
            << QByteArray("-y -i a.flv -vcodec mpeg1video -b 2000k -s 320x240 -r 24000/1001 o.mpg");
        QTest::newRow("mpeg1 of a 29.97 fps source")
            << QByteArray("-y -i a.flv -vcodec mpeg1video -s 320x240 o.mpg") << all
            << SourceFacts{FrameSize{320, 240}, 29.97}
            << QByteArray("-y -i a.flv -vcodec mpeg1video -s 320x240 o.mpg");
        QTest::newRow("an existing filter is kept")
            << QByteArray("-y -i a.flv -vcodec libx264 -vf hflip o.mp4") << all << none
            << QByteArray("-y -i a.flv -vcodec libx264 -vf hflip,scale=trunc(iw/2)*2:trunc(ih/2)*2 "
                          "o.mp4");
        QTest::newRow("msmpeg4v2 takes any size")
            << QByteArray("-y -i a.flv -vcodec msmpeg4v2 -s 321x241 o.avi") << all << none
            << QByteArray("-y -i a.flv -vcodec msmpeg4v2 -s 321x241 o.avi");
        QTest::newRow("h263 standard size")
            << QByteArray("-y -i a.flv -f 3gp -vcodec h263 -s 176x144 o.3gp") << all << none
            << QByteArray("-y -i a.flv -f 3gp -vcodec h263 -s 176x144 o.3gp");
        QTest::newRow("h263 320x240 letterboxed in 352x288")
            << QByteArray("-y -i a.flv -f 3gp -vcodec h263 -r 14.985 -s 320x240 -acodec aac o.3gp")
            << all << none
            << QByteArray("-y -i a.flv -f 3gp -vcodec h263 -r 14.985 -acodec aac -vf "
                          "scale=352:264,pad=352:288:0:12 o.3gp");
        QTest::newRow("h263 160x120 in 176x144")
            << QByteArray("-y -i a.flv -vcodec h263 -s 160x120 o.3gp") << all << none
            << QByteArray("-y -i a.flv -vcodec h263 -vf scale=176:132,pad=176:144:0:6 o.3gp");
        QTest::newRow("h263 720x480 in 704x576")
            << QByteArray("-y -i a.flv -vcodec h263 -s 720x480 o.3gp") << all << none
            << QByteArray("-y -i a.flv -vcodec h263 -vf scale=704:468,pad=704:576:0:54 o.3gp");
        QTest::newRow("h263 narrow picture is pillarboxed")
            << QByteArray("-y -i a.flv -vcodec h263 -s 100x200 o.3gp") << all << none
            << QByteArray("-y -i a.flv -vcodec h263 -vf scale=72:144,pad=176:144:52:0 o.3gp");
        QTest::newRow("h263 original from the source's size")
            << QByteArray("-y -i a.flv -vcodec h263 o.3gp") << all
            << SourceFacts{FrameSize{320, 240}, 25.0}
            << QByteArray("-y -i a.flv -vcodec h263 -vf scale=352:264,pad=352:288:0:12 o.3gp");
        QTest::newRow("trim seeks on the input")
            << QByteArray("-y -i a.flv -ss 30 -t 60 -f mp4 -vcodec libx264 -s 320x240 o.mp4") << all
            << none
            << QByteArray("-y -ss 30 -i a.flv -t 60 -f mp4 -vcodec libx264 -s 320x240 o.mp4");
        QTest::newRow("a trim from the start needs no seek")
            << QByteArray("-y -i a.flv -ss 0 -t 60 -vn -ab 128k o.mp3") << all << none
            << QByteArray("-y -i a.flv -t 60 -vn -ab 128k o.mp3");
        QTest::newRow("a seek elsewhere stays")
            << QByteArray("-y -i a.flv -f mp4 -ss 30 -t 60 o.mp4") << all << none
            << QByteArray("-y -i a.flv -f mp4 -ss 30 -t 60 o.mp4");
        QTest::newRow("probe command unchanged")
            << QByteArray("-i a.flv -y -f image2 -t 0.001 1.bmp") << all << none
            << QByteArray("-i a.flv -y -f image2 -t 0.001 1.bmp");
        QTest::newRow("audio only unchanged")
            << QByteArray("-y -i a.flv -vn -ab 128k -ac 1 o.mp3") << all << none
            << QByteArray("-y -i a.flv -vn -ab 128k -ac 1 o.mp3");
    }

    void adaptsCommands()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, encoders);
        QFETCH(SourceFacts, source);
        QFETCH(QByteArray, expected);
        const Adapted a = adapt(words(command), names(encoders), source);
        QCOMPARE(a.arguments.join(' '), expected);
        QVERIFY(!a.needsSource);
        QCOMPARE(a.changes.isEmpty(), command == expected);
    }

    void trimIsReported()
    {
        const Adapted a = adapt(words("-y -i a.flv -ss 30 -t 60.5 -vn o.mp3"), {});
        QVERIFY(a.trim);
        QCOMPARE(a.trim->start, 30.0);
        QCOMPARE(a.trim->length, 60.5);
        QVERIFY(!adapt(words("-y -i a.flv -vn o.mp3"), {}).trim);
    }

    void h263OrMpeg1WithoutSourceFactsAsksForThem()
    {
        const Adapted a = adapt(words("-y -i a.flv -vcodec h263 o.3gp"), {});
        QVERIFY(a.needsSource);
        QCOMPARE(a.arguments, words("-y -i a.flv -vcodec h263 o.3gp"));
        QVERIFY(adapt(words("-y -i a.flv -vcodec mpeg1video o.mpg"), {}).needsSource);
    }

    void asksTheEncoderOnlyWhenNeeded()
    {
        QVERIFY(needsEncoderList(words("-i a -vcodec libxvid o")));
        QVERIFY(needsEncoderList(words("-i a -acodec libamr_nb o")));
        QVERIFY(!needsEncoderList(words("-i a -vcodec libx264 -acodec libfaac o")));
    }

    void nearestH263_data()
    {
        QTest::addColumn<FrameSize>("wanted");
        QTest::addColumn<FrameSize>("expected");
        // Every size the 3GP list offers.
        QTest::newRow("128x96") << FrameSize{128, 96} << FrameSize{128, 96};
        QTest::newRow("160x120") << FrameSize{160, 120} << FrameSize{176, 144};
        QTest::newRow("176x120") << FrameSize{176, 120} << FrameSize{176, 144};
        QTest::newRow("192x144") << FrameSize{192, 144} << FrameSize{176, 144};
        QTest::newRow("240x180") << FrameSize{240, 180} << FrameSize{176, 144};
        QTest::newRow("320x200") << FrameSize{320, 200} << FrameSize{352, 288};
        QTest::newRow("320x240") << FrameSize{320, 240} << FrameSize{352, 288};
        QTest::newRow("352x240") << FrameSize{352, 240} << FrameSize{352, 288};
        QTest::newRow("720x480") << FrameSize{720, 480} << FrameSize{704, 576};
        QTest::newRow("720x576") << FrameSize{720, 576} << FrameSize{704, 576};
        QTest::newRow("tiny") << FrameSize{11, 11} << FrameSize{128, 96};
        QTest::newRow("huge") << FrameSize{2499, 1999} << FrameSize{1408, 1152};
    }

    void nearestH263()
    {
        QFETCH(FrameSize, wanted);
        QFETCH(FrameSize, expected);
        QCOMPARE(nearestH263Size(wanted), expected);
    }

    void mpeg1Rates()
    {
        QCOMPARE(mpeg1FrameRate(25), QByteArray());
        QCOMPARE(mpeg1FrameRate(23.98), QByteArray());
        QCOMPARE(mpeg1FrameRate(15), QByteArray("24000/1001"));
        QCOMPARE(mpeg1FrameRate(12), QByteArray("24000/1001"));
        QCOMPARE(mpeg1FrameRate(35), QByteArray("30"));
        QCOMPARE(mpeg1FrameRate(1000), QByteArray("60"));
    }

    void evenSizes_data()
    {
        QTest::addColumn<FrameSize>("wanted");
        QTest::addColumn<FrameSize>("expected");
        QTest::newRow("even stays") << FrameSize{320, 240} << FrameSize{320, 240};
        QTest::newRow("both odd") << FrameSize{321, 241} << FrameSize{320, 240};
        QTest::newRow("odd height") << FrameSize{320, 241} << FrameSize{320, 240};
        QTest::newRow("odd width") << FrameSize{321, 240} << FrameSize{320, 240};
        QTest::newRow("aspect kept") << FrameSize{641, 361} << FrameSize{640, 360};
        QTest::newRow("smallest") << FrameSize{11, 11} << FrameSize{10, 10};
        QTest::newRow("largest") << FrameSize{2499, 1999} << FrameSize{2498, 1998};
    }

    void evenSizes()
    {
        QFETCH(FrameSize, wanted);
        QFETCH(FrameSize, expected);
        QCOMPARE(evenSize(wanted), expected);
    }
};

REEL_TEST_MAIN(TestEngineAdaptation, QCoreApplication)
#include "tst_EngineAdaptation.moc"
