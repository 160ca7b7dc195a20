// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CommandRules.h"
#include "profiles/CommandBuilders.h"
#include "profiles/ConversionSettings.h"
#include "profiles/JobRow.h"
#include "run/ProbeCommand.h"
#include "tests/support/TestSandbox.h"

#include <QtTest>

namespace
{

const QByteArray kHead = "\"/d/mp22.dll\" -y -i \"/v/a.flv\" ";

// Why the engine refuses the text; "parse: ..." when it is not one command at all.
QString verdict(const QByteArray& text, bool probe)
{
    QString why;
    const EncoderCommand command = EncoderCommand::parse(text, &why);
    if (!why.isEmpty())
        return QStringLiteral("parse: ") + why;
    return CommandRules::refusal(command, probe);
}

} // namespace

class TestCommandRules : public QObject
{
    Q_OBJECT

public:
    explicit TestCommandRules(TestSandbox&) {}

private Q_SLOTS:
    // What the window builds passes, every output type with a custom size and a trim.
    void theWindowsCommandsPass()
    {
        const JobRow trimmed{QStringLiteral("120"), QStringLiteral("30"), QStringLiteral("90")};
        for (int type = 0; type < 6; ++type) {
            for (int format = 0; format < 7; ++format) {
                const ConversionSettings settings{type,
                                                  format,
                                                  0,
                                                  QStringLiteral("320"),
                                                  QStringLiteral("240"),
                                                  QStringLiteral("768 kbits/s"),
                                                  1};
                static const char* const kEndings[] = {".avi", ".mpg", ".wmv",
                                                       ".mp3", ".mp4", ".3gp"};
                const QByteArray text = buildConversionCommand(
                    settings, trimmed, QStringLiteral("/d/mp22.dll"), QStringLiteral("/v/a b.flv"),
                    QStringLiteral("/o/a b") + QLatin1String(kEndings[type]));
                if (!text.isEmpty())
                    QCOMPARE(verdict(text, false), QString());
            }
        }
        QCOMPARE(verdict(probeCommand(QStringLiteral("/d/mp22.dll"), QStringLiteral("/v/a.flv"),
                                      QStringLiteral("/p/3.bmp")),
                         true),
                 QString());
        // What the engine's adaptation writes passes too.
        QCOMPARE(verdict(kHead + "-vcodec mpeg4 -vtag xvid -profile:v main -pix_fmt yuv420p -vf "
                                 "fps=30,scale=320:180,pad=320:240:0:30,setsar=1 \"/o/a.mp4\"",
                         false),
                 QString());
    }

    void othersAreRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("probe");
        QTest::addColumn<QString>("says");
        QTest::newRow("progress to a file")
            << kHead + "-progress /home/ann/important.txt -vn \"/o/a.mp3\"" << false
            << "the option -progress is none the window's commands use";
        QTest::newRow("pass log") << kHead + "-passlogfile /home/ann/x -vn \"/o/a.mp3\"" << false
                                  << "the option -passlogfile is none the window's commands use";
        QTest::newRow("filter source reading a device")
            << kHead + "-filter_complex amovie=/dev/zero \"/o/a.mp3\"" << false
            << "the option -filter_complex is none the window's commands use";
        QTest::newRow("movie in a video filter")
            << kHead + "-vf movie=/etc/shadow \"/o/a.mp4\"" << false
            << "the video filter movie is none the engine writes";
        QTest::newRow("labels in a video filter")
            << kHead + "-vf [in]scale=2:2[out] \"/o/a.mp4\"" << false
            << "the video filter [in]scale=2:2[out] is not a plain chain";
        QTest::newRow("a second output")
            << kHead + "-vn \"/o/a.mp3\" -f avi \"/home/ann/.bashrc\"" << false
            << "parse: the command names a second output /home/ann/.bashrc after /o/a.mp3";
        QTest::newRow("a second input") << kHead + "-i /dev/zero \"/o/a.mp3\"" << false
                                        << "parse: the command names more than one input";
        QTest::newRow("an input option reading elsewhere")
            << QByteArray("\"/d/mp22.dll\" -f lavfi -i \"/v/a.flv\" \"/o/a.mp3\"") << false
            << "the input option -f is none the window's commands use";
        QTest::newRow("a container of many files")
            << kHead + "-f tee \"/o/a.mp4|/home/ann/.bashrc\"" << false
            << "the output /o/a.mp4|/home/ann/.bashrc ends in none of the window's extensions";
        QTest::newRow("the tee container")
            << kHead + "-f tee \"/o/a.mp4\"" << false
            << "the container tee is none the window's conversions use";
        QTest::newRow("a playlist")
            << kHead + "\"/o/a.m3u8\"" << false
            << "the output /o/a.m3u8 ends in none of the window's extensions";
        QTest::newRow("pictures from a conversion")
            << kHead + "-f image2 \"/o/a%d.mp4\"" << false
            << "the container image2 is none the window's conversions use";
        QTest::newRow("a protocol as the output")
            << kHead + "\"file:/home/ann/.bashrc.mp3\"" << false
            << "the output file:/home/ann/.bashrc.mp3 is no absolute path";
        QTest::newRow("a relative input") << QByteArray("\"/d/mp22.dll\" -y -i a.flv \"/o/a.mp3\"")
                                          << false << "the input a.flv is no absolute path";
        QTest::newRow("a probe writing more frames")
            << QByteArray("\"/d/mp22.dll\" -i \"/v/a.flv\" -y -f image2 -t 10 \"/p/3.bmp\"") << true
            << "a probe writes one picture with -y -f image2 -t <length>";
        QTest::newRow("a probe in another container")
            << QByteArray("\"/d/mp22.dll\" -i \"/v/a.flv\" -y -f avi -t 0.001 \"/p/3.bmp\"") << true
            << "the container avi is none the window's probes use";
        QTest::newRow("a probe with more options")
            << QByteArray("\"/d/mp22.dll\" -i \"/v/a.flv\" -y -f image2 -t 0.001 -r 5 \"/p/3.bmp\"")
            << true << "a probe writes one picture with -y -f image2 -t <length>";
    }

    void othersAreRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, probe);
        QFETCH(QString, says);
        QCOMPARE(verdict(text, probe), says);
    }
};

REEL_TEST_MAIN(TestCommandRules, QCoreApplication)
#include "tst_CommandRules.moc"
