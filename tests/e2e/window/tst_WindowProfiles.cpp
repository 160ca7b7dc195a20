// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Every output profile of the catalogue, chosen in the window's own lists and converted by
// the real engine and encoder, checked with ffprobe.
#include "app/ClipmillDlg.h"
#include "resources/ControlIds.h"
#include "sources/SourceColumns.h"
#include "tests/e2e/window/Media.h"
#include "tests/e2e/window/WindowSession.h"
#include "tests/support/TestSandbox.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QSize>
#include <QTest>
#include <memory>

namespace
{

// These numbers tell choose() and typeInto() which control to act on; the quality list is reached
// through ControlId::kQuality instead.
constexpr int kOutputTypeList = 1042;
constexpr int kVideoFormatList = 1006;
constexpr int kFrameSizeList = 1038;
constexpr int kChannelList = 1041;
constexpr int kWidthEdit = 1017;
constexpr int kHeightEdit = 1018;
// List positions count from 0, so -1 cannot be mistaken for one. The tests skip choose() when they
// meet it.
constexpr int kKeep = -1; // the list keeps what the choices before it selected

constexpr int kProbeBoundMs = 60000;
constexpr int kBatchBoundMs = 120000;

// The trimmed row of every batch: one second cut out of the middle of a three-second clip.
constexpr int kTrimStart = 1;
// The trimmed row's expected length comes from these two, 2 - 1 = 1 second, but initTestCase()
// also spells them out as "00:00:01" and "00:00:02", so change them together.
constexpr int kTrimEnd = 2;

// The container as a user would name it: ISO files by their brand, others by ffprobe's name.
QString containerOf(const Media::Probe& probe)
{
    // ffprobe gives the whole ISO family one joined list of names, so for those files the format
    // name cannot tell MP4 from 3GP and the major brand has to decide.
    if (!probe.formatName.startsWith(QLatin1String("mov,mp4")))
        return probe.formatName;
    if (probe.majorBrand.startsWith(QLatin1String("3gp")))
        return QStringLiteral("3gp");
    if (probe.majorBrand.startsWith(QLatin1String("3g2")))
        return QStringLiteral("3g2");
    // An ISO file with any other brand, or none, counts as MP4: "isom" ends here, while "3gp4" has
    // already returned "3gp".
    return QStringLiteral("mp4");
}

// The output's length may differ from the expected one by two frames of its video, or by
// a tenth of a second for audio alone (an encoder's frame of padding).
double lengthTolerance(const Media::Probe& probe)
{
    // At 25 frames per second this gives 2 / 25 + 0.01 = 0.09 s. The test for a positive rate also
    // keeps audio-only files, which have no frame rate, out of the division.
    return probe.frameRate > 0 ? 2.0 / probe.frameRate + 0.01 : 0.1;
}

} // namespace

// One window, holding the same two rows, serves the whole run: initTestCase() fills it, and each
// data row changes the lists and converts both clips again. Choices therefore carry over from one
// data row to the next, which is why each row starts by choosing the output type.
class TestWindowProfiles : public QObject
{
    Q_OBJECT

public:
    // The sandbox is kept by reference, so it must outlive this object.
    explicit TestWindowProfiles(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    // Qt Test runs initTestCase() before the tests and cleanupTestCase() after them, and calls
    // each _data() function ahead of the test whose name it shares.
    void initTestCase();
    void convertsWithEveryProfile_data();
    void convertsWithEveryProfile();
    void convertsAtChosenFrameSizes_data();
    void convertsAtChosenFrameSizes();
    void cleanupTestCase();

private:
    // An empty list means the batch did not end in time. Otherwise there is one probe per window
    // row, with readable cleared for a row that failed, so callers check the size first and then
    // readable.
    QList<Media::Probe> convertBatch(const QString& extension);

    TestSandbox& m_sandbox;
    std::unique_ptr<WindowSession> m_window;
    QString m_plainClip;   // H.264 and MP3, 320x240, two seconds, listed whole
    QString m_awkwardClip; // Sorenson and AAC, 321x241, three seconds, trimmed; blanks, accents
    // Its probed duration is the expected length of the first output, because a generated clip
    // need not last exactly its nominal two seconds.
    Media::Probe m_plainSource;
    // Raised before each use, so each batch writes to a folder of its own and cannot pick up an
    // earlier batch's output.
    int m_batch = 0;
};

void TestWindowProfiles::initTestCase()
{
    m_plainClip = m_sandbox.root() + QStringLiteral("/media/clip.flv");
    m_awkwardClip =
        m_sandbox.root() + QStringLiteral("/media/Vidéos de l'été/Grüße aus Köln 1.flv");
    // The clips must exist before they are probed or added to the window.
    QVERIFY(Media::makeFlv(
        m_plainClip, {QStringLiteral("libx264"), QStringLiteral("libmp3lame"), {320, 240}, 2}));
    // The odd width and height make this clip show how each codec deals with a size that is not
    // even.
    QVERIFY(Media::makeFlv(m_awkwardClip,
                           {QStringLiteral("flv1"), QStringLiteral("aac"), {321, 241}, 3}));
    m_plainSource = Media::probe(m_plainClip);
    QVERIFY(m_plainSource.readable);

    m_window = std::make_unique<WindowSession>(m_sandbox);
    // The order of the paths fixes the rows: 0 is the plain clip, 1 the awkward one. The lists of
    // expected lengths and sizes in convertsWithEveryProfile() rely on it.
    QVERIFY(m_window->add({m_plainClip, m_awkwardClip}, kProbeBoundMs));
    QCOMPARE(m_window->rowCount(), 2);
    QCOMPARE(m_window->cell(0, kFileDuration), QStringLiteral("00:00:02"));
    // Comparing the full path shows that blanks and accents went through the window unchanged.
    QCOMPARE(m_window->cell(1, kFilePath), m_awkwardClip);
    QCOMPARE(m_window->cell(1, kFileDuration), QStringLiteral("00:00:03"));
    // Trimming once is enough, since the same row is converted again in each later batch.
    m_window->trim(1, kTrimStart, kTrimEnd);
    QCOMPARE(m_window->cell(1, kFileStart), QStringLiteral("00:00:01"));
    QCOMPARE(m_window->cell(1, kFileEnd), QStringLiteral("00:00:02"));
}

void TestWindowProfiles::cleanupTestCase()
{
    // Qt widgets must not outlive the QApplication, so the window goes here and does not wait for
    // this object's destructor.
    m_window.reset();
}

// The first four columns are positions in the window's lists, the others what ffprobe should find.
// Values are streamed in the order of the addColumn() calls, so a new column needs a value at the
// same place in each row.
void TestWindowProfiles::convertsWithEveryProfile_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("videoCodec");
    QTest::addColumn<QString>("audioCodec");
    QTest::addColumn<QSize>("frameSize"); // invalid: the source's (made even, but for AVI)
    QTest::addColumn<int>("channels");

    // A default QSize is -1 by -1 and so not valid; that sends the test to its comparison with the
    // source's size.
    const QSize original;
    const QString mp4 = QStringLiteral("mp4");
    const QString aac = QStringLiteral("aac");
    // Expected codecs are named as ffprobe reports them, which is not always the encoder's name:
    // libx264 writes "h264".
    const QString xvid = QStringLiteral("mpeg4");
    const QString h264 = QStringLiteral("h264");
    // clang-format off
    QTest::newRow("MP4 iPod (MPEG4)")         << 4 << 0 << kKeep << kKeep << mp4 << mp4 << xvid << aac << QSize(320, 240) << 2;
    // In the channel list position 0 is mono and 1 is stereo, so a 0 in the fourth column goes
    // with a 1 in the last.
    QTest::newRow("MP4 iPod (MPEG4) mono")    << 4 << 0 << kKeep << 0     << mp4 << mp4 << xvid << aac << QSize(320, 240) << 1;
    QTest::newRow("MP4 iPod (H.264)")         << 4 << 1 << kKeep << 1     << mp4 << mp4 << h264 << aac << QSize(320, 240) << 2;
    QTest::newRow("MP4 iPhone (MPEG4)")       << 4 << 2 << kKeep << kKeep << mp4 << mp4 << xvid << aac << QSize(480, 320) << 2;
    QTest::newRow("MP4 iPhone (H.264)")       << 4 << 3 << kKeep << kKeep << mp4 << mp4 << h264 << aac << QSize(480, 320) << 2;
    // Position 0 gives 640x480 here, while the row above keeps the preselected 480x320: the
    // preselected size need not be the first in the list.
    QTest::newRow("MP4 iPhone (H.264) 640x480") << 4 << 3 << 0   << kKeep << mp4 << mp4 << h264 << aac << QSize(640, 480) << 2;
    QTest::newRow("MP4 PSP (MP4-AVC) 720x480") << 4 << 4 << 0    << kKeep << mp4 << mp4 << h264 << aac << QSize(720, 480) << 2;
    QTest::newRow("MP4 PSP (MP4-AVC) 480x272") << 4 << 4 << 1    << kKeep << mp4 << mp4 << h264 << aac << QSize(480, 272) << 2;
    QTest::newRow("MP4 PSP (MP4-AVC) 368x208") << 4 << 4 << 2    << kKeep << mp4 << mp4 << h264 << aac << QSize(368, 208) << 2;
    QTest::newRow("MP4 PSP (MP4-AVC) 320x240") << 4 << 4 << 3    << kKeep << mp4 << mp4 << h264 << aac << QSize(320, 240) << 2;
    QTest::newRow("MP4 PSP (MP4-AVC) 160x112") << 4 << 4 << 4    << kKeep << mp4 << mp4 << h264 << aac << QSize(160, 112) << 2;
    // A position means something only under its format: 0 is 320x240 here but 720x480 under format
    // 4.
    QTest::newRow("MP4 PSP (MP4) 320x240")    << 4 << 5 << 0     << kKeep << mp4 << mp4 << xvid << aac << QSize(320, 240) << 2;
    QTest::newRow("MP4 PSP (MP4) 160x112")    << 4 << 5 << 1     << kKeep << mp4 << mp4 << xvid << aac << QSize(160, 112) << 2;
    QTest::newRow("MP4 General MP4 Video")    << 4 << 6 << kKeep << kKeep << mp4 << mp4 << xvid << aac << original << 2;
    // No AMR-NB encoder here: the engine sends mono 3GP sound as AAC.
    QTest::newRow("3GP 3GPP (MPEG4) mono")    << 5 << 0 << kKeep << 0 << "3gp" << "3gp" << xvid   << aac << QSize(176, 144) << 1;
    QTest::newRow("3GP 3GPP (MPEG4) stereo")  << 5 << 0 << kKeep << 1 << "3gp" << "3gp" << xvid   << aac << QSize(176, 144) << 2;
    QTest::newRow("3GP 3GPP (H.263) mono")    << 5 << 1 << kKeep << 0 << "3gp" << "3gp" << "h263" << aac << QSize(176, 144) << 1;
    QTest::newRow("3GP 3GPP (H.263) stereo")  << 5 << 1 << kKeep << 1 << "3gp" << "3gp" << "h263" << aac << QSize(176, 144) << 2;
    // The 3GPP2 formats share output type 5 with 3GPP but must give the "3g2" extension and brand.
    QTest::newRow("3GP 3GPP2 (MPEG4) mono")   << 5 << 2 << kKeep << 0 << "3g2" << "3g2" << xvid   << aac << QSize(176, 144) << 1;
    QTest::newRow("3GP 3GPP2 (MPEG4) stereo") << 5 << 2 << kKeep << 1 << "3g2" << "3g2" << xvid   << aac << QSize(176, 144) << 2;
    QTest::newRow("3GP 3GPP2 (H.263) mono")   << 5 << 3 << kKeep << 0 << "3g2" << "3g2" << "h263" << aac << QSize(176, 144) << 1;
    QTest::newRow("3GP 3GPP2 (H.263) stereo") << 5 << 3 << kKeep << 1 << "3g2" << "3g2" << "h263" << aac << QSize(176, 144) << 2;
    QTest::newRow("AVI")                      << 0 << kKeep << kKeep << kKeep << "avi" << "avi" << "msmpeg4v2" << "mp3" << original << 2;
    // The extension and the container are separate expectations: an "mpg" file is "mpeg" to
    // ffprobe, and a "wmv" file is "asf".
    QTest::newRow("MPEG MPEG1")               << 1 << 0 << kKeep << kKeep << "mpg" << "mpeg" << "mpeg1video" << "mp2" << original << 2;
    QTest::newRow("MPEG MPEG2")               << 1 << 1 << kKeep << kKeep << "mpg" << "mpeg" << "mpeg2video" << "mp2" << original << 2;
    QTest::newRow("WMV Windows Media 7")      << 2 << 0 << kKeep << kKeep << "wmv" << "asf" << "wmv1" << "wmav1" << original << 2;
    QTest::newRow("WMV Windows Media 8")      << 2 << 1 << kKeep << kKeep << "wmv" << "asf" << "wmv2" << "wmav2" << original << 2;
    // An empty video codec marks sound alone: the frame size is not checked, and the bitrate is
    // taken from the audio.
    QTest::newRow("MP3")                      << 3 << kKeep << kKeep << kKeep << "mp3" << "mp3" << "" << "mp3" << original << 2;
    QTest::newRow("MP3 mono")                 << 3 << kKeep << kKeep << 0 << "mp3" << "mp3" << "" << "mp3" << original << 1;
    // clang-format on
}

// Converts the batch into a new folder; the two outputs, probed, in row order.
QList<Media::Probe> TestWindowProfiles::convertBatch(const QString& extension)
{
    // The first batch goes to "/out/1 Ausgabe ü/" under the sandbox root. The closing slash is
    // needed because file names are appended directly, and the blanks and umlaut test the output
    // path as well.
    const QString folder = m_sandbox.root() + QStringLiteral("/out/%1 Ausgabe ü/").arg(++m_batch);
    if (!m_window->convert(folder, kBatchBoundMs)) {
        qWarning("the batch did not end");
        return {};
    }
    QList<Media::Probe> outputs;
    for (int row = 0; row < m_window->rowCount(); ++row) {
        // completeBaseName() drops only the last suffix, so "Grüße aus Köln 1.flv" becomes "Grüße
        // aus Köln 1" plus the new extension.
        const QString path =
            folder + QFileInfo(m_window->cell(row, kFilePath)).completeBaseName() + '.' + extension;
        outputs.append(Media::probe(path));
        // Logged before the verdict below, so a failed row still leaves its status and probe in
        // the test output.
        qInfo("%s, %s: %s (chose %s)", qPrintable(m_window->cell(row, kFileStatus)),
              qPrintable(path.section(QLatin1Char('/'), -1)),
              qPrintable(Media::describe(outputs.last())),
              qPrintable(m_window->dlg().control<QComboBox>(ControlId::kQuality)->currentText()));
        // Folding the row's status and a full decode into readable lets callers test one flag. A
        // row that is not "Done" is not decoded at all.
        if (m_window->cell(row, kFileStatus) != QLatin1String("Done") ||
            !Media::decodesCleanly(path))
            outputs.last().readable = false;
    }
    return outputs;
}

void TestWindowProfiles::convertsWithEveryProfile()
{
    QFETCH(int, type);
    QFETCH(int, format);
    QFETCH(int, size);
    QFETCH(int, channel);
    QFETCH(QString, extension);
    QFETCH(QString, container);
    QFETCH(QString, videoCodec);
    QFETCH(QString, audioCodec);
    QFETCH(QSize, frameSize);
    QFETCH(int, channels);
    // Stops the test here when there is no window, before the pointer is used.
    QVERIFY(m_window);

    // The lists are chosen from the type downwards because a choice can change what the later
    // lists offer and select.
    m_window->choose(kOutputTypeList, type);
    if (format != kKeep)
        m_window->choose(kVideoFormatList, format);
    if (size != kKeep)
        m_window->choose(kFrameSizeList, size);
    if (channel != kKeep)
        m_window->choose(kChannelList, channel);
    // A check that fails inside a helper leaves just that helper, so the test has to ask before it
    // goes on to a long conversion with the wrong choices.
    if (QTest::currentTestFailed())
        return;
    // The rate as the user reads it in the list: "1024 kbits/s".
    const int kbits = m_window->dlg()
                          .control<QComboBox>(ControlId::kQuality)
                          ->currentText()
                          .section(' ', 0, 0)
                          .toInt();
    // toInt() gives 0 for text that does not start with a number, and a rate of 0 would reduce the
    // band below to nothing.
    QVERIFY(kbits > 0);

    const QList<Media::Probe> outputs = convertBatch(extension);
    // Guards the indexing below, as convertBatch() returns an empty list on a timeout.
    QCOMPARE(outputs.size(), 2);
    const QList<double> lengths{m_plainSource.duration, double(kTrimEnd - kTrimStart)};
    // These repeat the frame sizes given to makeFlv() in initTestCase(), in row order.
    const QList<QSize> sources{{320, 240}, {321, 241}};
    for (int row = 0; row < 2; ++row) {
        const Media::Probe& out = outputs[row];
        QVERIFY2(out.readable, "not Done, unreadable or not decoded cleanly");
        QCOMPARE(containerOf(out), container);
        QCOMPARE(out.videoCodec, videoCodec);
        QCOMPARE(out.audioCodec, audioCodec);
        QCOMPARE(out.channels, channels);
        QVERIFY2(
            qAbs(out.duration - lengths[row]) <= lengthTolerance(out),
            qPrintable(QStringLiteral("%1 s instead of %2 s").arg(out.duration).arg(lengths[row])));
        // Skips just the frame checks; the bitrate check after the loop still runs for sound
        // alone.
        if (videoCodec.isEmpty())
            continue;
        if (frameSize.isValid()) {
            QCOMPARE(out.size, frameSize);
            continue;
        }
        // MPEG-4 v2 takes odd sizes as they are; the other codecs need even ones.
        const QSize source = sources[row];
        // Even and at most one pixel off together allow 320x240 or 322x242 for the 321x241 clip,
        // but just 320x240 for the plain one.
        const bool even = out.size.width() % 2 == 0 && out.size.height() % 2 == 0;
        const bool near = qAbs(out.size.width() - source.width()) <= 1 &&
                          qAbs(out.size.height() - source.height()) <= 1;
        QVERIFY2(videoCodec == QLatin1String("msmpeg4v2") ? out.size == source : even && near,
                 qPrintable(Media::describe(out)));
    }

    // The bitrate band is judged on the two-second file; one second is too short for
    // an encoder's rate control to settle. The chosen rate is a ceiling more than a target:
    // on a small frame an encoder reaches its finest quantiser well below it.
    const double measured = videoCodec.isEmpty() ? outputs[0].audioKbits : outputs[0].videoKbits;
    // For a choice of 1024 kbit/s the band runs from 256 to 1638.4.
    QVERIFY2(
        measured >= 0.25 * kbits && measured <= 1.6 * kbits,
        qPrintable(QStringLiteral("%1 kbit/s for a choice of %2 kbit/s").arg(measured).arg(kbits)));
}

void TestWindowProfiles::convertsAtChosenFrameSizes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("width"); // typed into the edits when not empty
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("sizes"); // any one of them

    // The 320x240 asked for in the row below is not among these, so that row passes only if the
    // engine changes the size to one of them.
    const QStringList h263Sizes{"128x96", "176x144", "352x288", "704x576", "1408x1152"};
    // clang-format off
    QTest::newRow("3GP 3GPP (H.263) 320x240 takes an H.263 size") << 5 << 1 << 8 << "" << "" << "3gp" << h263Sizes;
    QTest::newRow("3GP 3GPP2 (MPEG4) 720x576")   << 5 << 2 << 12 << "" << "" << "3g2" << QStringList{"720x576"};
    // Position 0 is the custom entry in this and the next two rows, and the typed width and height
    // supply the size.
    QTest::newRow("MP4 General MP4 Video Custom") << 4 << 6 << 0 << "400" << "300" << "mp4" << QStringList{"400x300"};
    QTest::newRow("AVI Custom")                  << 0 << kKeep << 0 << "202" << "150" << "avi" << QStringList{"202x150"};
    QTest::newRow("WMV Windows Media 8 Custom")  << 2 << 1 << 0 << "352" << "288" << "wmv" << QStringList{"352x288"};
    // clang-format on
}

void TestWindowProfiles::convertsAtChosenFrameSizes()
{
    QFETCH(int, type);
    QFETCH(int, format);
    QFETCH(int, size);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, extension);
    QFETCH(QStringList, sizes);
    QVERIFY(m_window);

    m_window->choose(kOutputTypeList, type);
    if (format != kKeep)
        m_window->choose(kVideoFormatList, format);
    // There is no test for kKeep, since each row of this table names a size.
    m_window->choose(kFrameSizeList, size);
    // The width alone decides whether both edits are filled, so a row must give both or neither.
    // Typing comes after the custom entry is chosen.
    if (!width.isEmpty()) {
        m_window->typeInto(kWidthEdit, width);
        m_window->typeInto(kHeightEdit, height);
    }
    if (QTest::currentTestFailed())
        return;

    const QList<Media::Probe> outputs = convertBatch(extension);
    QCOMPARE(outputs.size(), 2);
    // Both clips must come out at the chosen size, although one source is 320x240 and the other
    // 321x241.
    for (const Media::Probe& out : outputs) {
        QVERIFY2(out.readable, "not Done, unreadable or not decoded cleanly");
        const QString got = QStringLiteral("%1x%2").arg(out.size.width()).arg(out.size.height());
        QVERIFY2(sizes.contains(got), qPrintable(got));
    }
}

// QApplication is named because the test drives real widgets. The moc file included below supplies
// the meta-object code that a Q_OBJECT class declared in a .cpp file needs.
REEL_TEST_MAIN(TestWindowProfiles, QApplication)

#include "tst_WindowProfiles.moc"
