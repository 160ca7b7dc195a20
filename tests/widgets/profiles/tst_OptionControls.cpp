// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ClipmillDlg.h"
#include "profiles/CommandBuilders.h"
#include "resources/ControlIds.h"
#include "run/BatchModel.h"
#include "tests/support/BatchRows.h"
#include "tests/support/ComboChoices.h"
#include "tests/support/ShownWindow.h"
#include "tests/support/TestSandbox.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

namespace
{

// Drives the main window's option controls and checks what follows in the other controls and in
// the engine command. A fresh window is opened for each test, the helpers make choices and press
// keys, and commandOf turns the resulting state into the command text. Much depends on which
// choice refills which control: an output type refills lists but leaves the slider alone, while a
// video format also fits the slider to the bitrate list. What is not refilled carries over from
// the choice before, so the order of choices within a test matters.
QStringList kbits(std::initializer_list<int> values)
{
    QStringList entries;
    for (int v : values)
        entries.append(QString::number(v) + QStringLiteral(" kbits/s"));
    return entries;
}

// The tests choose formats by position, so the order counts: 0 is the start-up format, 4 is "PSP
// (MP4-AVC)" and 6 is "General MP4 Video".
const QStringList kMp4Formats = {"iPod (MPEG4)",     "iPod (H.264)",  "iPhone (MPEG4)",
                                 "iPhone (H.264)",   "PSP (MP4-AVC)", "PSP (MP4)",
                                 "General MP4 Video"};
// Ten entries, hence a slider from 0 to 9 at start-up; position 6 is the preselected 1024.
const QStringList kIpodMpeg4Bitrates =
    kbits({256, 384, 512, 576, 640, 768, 1024, 1408, 1536, 2048});
// Fifteen entries. MP3 preselects position 7, which is 128; a change from MP3 to 3GP leaves
// position 2 selected, which is 56.
const QStringList kMp3Bitrates =
    kbits({32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 350, 380});

// The engine command of the current job with what the controls say, as the batch builds it.
QByteArray commandOf(const CClipmillDlg& d, const QString& sourcePath, const QString& outputPath)
{
    // The settings are read from the controls at the moment of the call, and the trim from the
    // model's row for the current job, so a test can change either and call again to see the
    // effect.
    return buildConversionCommand(d.currentSettings(),
                                  d.run().model().jobRow(d.run().batch().m_nCurrentJob),
                                  d.run().workCopy(), sourcePath, outputPath);
}

} // namespace

// The option controls of the main window, driven as a user drives them: a choice in a list
// (only while it is enabled), keys on the quality slider, clicks on the radio buttons.
class TestOptionControls : public QObject
{
    Q_OBJECT

public:
    explicit TestOptionControls(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    // Qt Test calls init and cleanup by name around each test function and around each row of a
    // data-driven one, so no choice leaks from one row into the next.
    void init();
    void cleanup();

    void startUpSelectsIpodMpeg4();
    void outputTypeFillsItsProfile_data();
    void outputTypeFillsItsProfile();
    void pspAvcFormatAndItsLargestSize();
    void generalMp4CustomUnlocksAndOriginalLocksTheEdits();
    void mp3BitratesStayForThreeGp();
    void outputTypeChangeLeavesTheSlider();
    void threeGpSizesFillTheEdits();
    void radiosPickTheFirstTwoDeviceSizes();
    void sliderBeyondAShorterListSelectsTheLastEntry();
    void accessibleActionsDoWhatTheMouseDoes();
    void buildCommandReadsTheControlsAndTheJobRow();

private:
    void choose(QComboBox* list, int index);
    // Sends the key straight to the quality slider, whichever control has the focus, and fails the
    // test if the slider is disabled.
    void press(Qt::Key key, int times = 1);

    // Borrowed, not owned: the sandbox must outlive the test object, as init asks it for the
    // program folder each time.
    TestSandbox& m_sandbox;
    ShownWindow m_window;
};

void TestOptionControls::init()
{
    // A failure here makes Qt Test skip the test function, so the tests can use the dialog without
    // checking that it opened.
    QVERIFY(m_window.open(m_sandbox.programFolder()));
}

void TestOptionControls::cleanup()
{
    m_window.close();
}

// Only an enabled list takes a choice.
void TestOptionControls::choose(QComboBox* list, int index)
{
    // QVERIFY returns from this helper alone. On a disabled list the test is marked as failed and
    // no choice is made, but the caller carries on with its next line.
    QVERIFY(list->isEnabled());
    chooseEntry(list, index);
}

void TestOptionControls::press(Qt::Key key, int times)
{
    // As in choose, a failure leaves just this helper, before a key is sent.
    QVERIFY(m_window.dlg().control<QSlider>(ControlId::kQualitySlider)->isEnabled());
    for (int i = 0; i < times; ++i)
        QTest::keyClick(m_window.dlg().control<QSlider>(ControlId::kQualitySlider), key);
}

void TestOptionControls::startUpSelectsIpodMpeg4()
{
    CClipmillDlg& d = m_window.dlg();
    // Output types are chosen by position too; 4 is MP4, as in the rows of
    // outputTypeFillsItsProfile_data.
    QCOMPARE(d.control<QComboBox>(ControlId::kOutputType)->currentIndex(), 4);
    QCOMPARE(entriesOf(d.control<QComboBox>(ControlId::kVideoFormat)), kMp4Formats);
    QCOMPARE(d.control<QComboBox>(ControlId::kVideoFormat)->currentText(),
             QStringLiteral("iPod (MPEG4)"));
    QVERIFY(d.control<QComboBox>(ControlId::kVideoFormat)->isEnabled());
    QCOMPARE(d.control<QComboBox>(ControlId::kFrameSize)->currentText(),
             QStringLiteral("320x240 (Recommended)"));
    QCOMPARE(d.control<QLineEdit>(ControlId::kWidth)->text(), QStringLiteral("320"));
    QCOMPARE(d.control<QLineEdit>(ControlId::kHeight)->text(), QStringLiteral("240"));
    // The edits show the size of the selected entry but stay locked, since a device format's sizes
    // are fixed. Typing needs the "Custom..." entry, which this format's list lacks.
    QVERIFY(!d.control<QLineEdit>(ControlId::kWidth)->isEnabled());
    QVERIFY(!d.control<QLineEdit>(ControlId::kHeight)->isEnabled());
    QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->minimum(), 0);
    QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->maximum(), 9);
    // One slider position per bitrate: counting from 0, position 6 of 256, 384, 512, 576, 640,
    // 768, 1024 is the 1024 checked below.
    QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->value(), 6);
    QCOMPARE(entriesOf(d.control<QComboBox>(ControlId::kQuality)), kIpodMpeg4Bitrates);
    QCOMPARE(d.control<QComboBox>(ControlId::kQuality)->currentText(),
             QStringLiteral("1024 kbits/s"));
    QCOMPARE(d.control<QComboBox>(ControlId::kChannels)->currentText(), QStringLiteral("Stereo"));
    QCOMPARE(d.control<QLabel>(ControlId::kQualityLabel)->text(), QStringLiteral("Video Bitrate:"));
    // The "Original" radio is checked although the list shows a device size: the radios do not
    // mirror the list, see radiosPickTheFirstTwoDeviceSizes.
    QVERIFY(d.control<QRadioButton>(ControlId::kOriginalSize)->isChecked());
    QVERIFY(!d.control<QRadioButton>(ControlId::kCustomSize)->isChecked());
}

void TestOptionControls::outputTypeFillsItsProfile_data()
{
    // The list columns hold the expected entries in order; format, channel, size and bitrate are
    // the positions selected in them. Width and height are the texts of the two edits.
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("formatEnabled");
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QStringList>("sizes");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("sizeEnabled");
    QTest::addColumn<QStringList>("bitrates");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");

    const QStringList monoStereo = {"Mono", "Stereo"};
    const QStringList customOriginal = {"Custom...", "Original"};
    // Shared by AVI and WMV, which both preselect position 5, the 500 entry.
    const QStringList general =
        kbits({100, 150, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1150, 1500, 1950, 2250});
    const QStringList ipodSizes = {"640x352", "576x400", "480x320", "320x240 (Recommended)",
                                   "320x192", "288x256"};
    // With a single format there is nothing to choose, so the format list is disabled here, as it
    // is for MP3.
    QTest::newRow("AVI") << 0 << QStringList{"MPEG4-AVI"} << 0 << false << monoStereo << 1
                         << customOriginal << 1 << true << general << 5 << "Video Bitrate:"
                         << "320"
                         << "240";
    // Bitrate position 7 is 2000; outputTypeChangeLeavesTheSlider starts from that entry.
    QTest::newRow("MPEG") << 1 << QStringList{"MPEG1", "MPEG2"} << 0 << true << monoStereo << 1
                          << customOriginal << 1 << true
                          << kbits({100, 200, 300, 500, 700, 900, 1200, 2000, 2500, 3000, 4000,
                                    5000, 6000, 7000, 8000})
                          << 7 << "Video Bitrate:"
                          << "320"
                          << "240";
    // The one type here that preselects its second format rather than its first.
    QTest::newRow("WMV") << 2 << QStringList{"Windows Media 7", "Windows Media 8"} << 1 << true
                         << monoStereo << 1 << customOriginal << 1 << true << general << 5
                         << "Video Bitrate:"
                         << "320"
                         << "240";
    // The frame size list is locked, not refilled: it keeps General MP4's "Custom...".
    QTest::newRow("MP3") << 3 << QStringList{"Lame-MP3"} << 0 << false << monoStereo << 1
                         << customOriginal << 0 << false << kMp3Bitrates << 7 << "Audio Bitrate:"
                         << "320"
                         << "240";
    // Choosing MP4 again from "General MP4 Video" goes back to the first device format, with the
    // lists and selections of start-up. The slider alone differs: it keeps the position that
    // General MP4 gave it.
    QTest::newRow("MP4") << 4 << kMp4Formats << 0 << true << monoStereo << 1 << ipodSizes << 3
                         << true << kIpodMpeg4Bitrates << 6 << "Video Bitrate:"
                         << "320"
                         << "240";
    // The bitrate list keeps General MP4's entries and selects the third.
    QTest::newRow("3GP")
        << 5 << QStringList{"3GPP (MPEG4)", "3GPP (H.263)", "3GPP2 (MPEG4)", "3GPP2 (H.263)"} << 0
        << true << QStringList{"Mono (AMR-NB)", "Stereo (AAC-LC)"} << 0
        << QStringList{"Custom...", "128x96",  "160x120", "176x120", "176x144 (Recommended)",
                       "192x144",   "240x180", "320x200", "320x240", "352x240",
                       "352x288",   "720x480", "720x576"}
        << 4 << true << kbits({192, 256, 384, 512, 576, 640, 768, 1024, 1200, 1512, 2048}) << 2
        << "Video Bitrate:"
        << "176"
        << "144";
}

void TestOptionControls::outputTypeFillsItsProfile()
{
    QFETCH(int, type);
    QFETCH(QStringList, formats);
    QFETCH(int, format);
    QFETCH(bool, formatEnabled);
    QFETCH(QStringList, channels);
    QFETCH(int, channel);
    QFETCH(QStringList, sizes);
    QFETCH(int, size);
    QFETCH(bool, sizeEnabled);
    QFETCH(QStringList, bitrates);
    QFETCH(int, bitrate);
    QFETCH(QString, label);
    QFETCH(QString, width);
    QFETCH(QString, height);

    CClipmillDlg& d = m_window.dlg();
    // Start from "General MP4 Video" with the edits unlocked: every output type locks them.
    choose(d.control<QComboBox>(ControlId::kVideoFormat), 6);
    // Entry 0 of this format is "Custom...", which unlocks both edits. Without this step the check
    // that the output type locks them would pass on edits that were locked all along.
    choose(d.control<QComboBox>(ControlId::kFrameSize), 0);
    QVERIFY(d.control<QLineEdit>(ControlId::kWidth)->isEnabled());
    // General MP4 has eleven bitrates, so the slider runs from 0 to 10. Both numbers are checked
    // again at the end to show that the output type did not touch them.
    QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->maximum(), 10);
    QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->value(), 7);

    choose(d.control<QComboBox>(ControlId::kOutputType), type);
    QCOMPARE(entriesOf(d.control<QComboBox>(ControlId::kVideoFormat)), formats);
    QCOMPARE(d.control<QComboBox>(ControlId::kVideoFormat)->currentIndex(), format);
    QCOMPARE(d.control<QComboBox>(ControlId::kVideoFormat)->isEnabled(), formatEnabled);
    // A format list with one entry is greyed out, not hidden.
    QVERIFY(d.control<QComboBox>(ControlId::kVideoFormat)->isVisible());
    QCOMPARE(entriesOf(d.control<QComboBox>(ControlId::kChannels)), channels);
    QCOMPARE(d.control<QComboBox>(ControlId::kChannels)->currentIndex(), channel);
    QCOMPARE(entriesOf(d.control<QComboBox>(ControlId::kFrameSize)), sizes);
    QCOMPARE(d.control<QComboBox>(ControlId::kFrameSize)->currentIndex(), size);
    QCOMPARE(d.control<QComboBox>(ControlId::kFrameSize)->isEnabled(), sizeEnabled);
    QCOMPARE(entriesOf(d.control<QComboBox>(ControlId::kQuality)), bitrates);
    // The selected bitrate and the slider may differ after this choice: for AVI the list is at 5
    // while the slider still stands at 7.
    QCOMPARE(d.control<QComboBox>(ControlId::kQuality)->currentIndex(), bitrate);
    // The bitrate list stays usable for MP3 as well, where the frame size list is locked.
    QVERIFY(d.control<QComboBox>(ControlId::kQuality)->isEnabled());
    QCOMPARE(d.control<QLabel>(ControlId::kQualityLabel)->text(), label);
    QCOMPARE(d.control<QLineEdit>(ControlId::kWidth)->text(), width);
    QCOMPARE(d.control<QLineEdit>(ControlId::kHeight)->text(), height);
    QVERIFY(!d.control<QLineEdit>(ControlId::kWidth)->isEnabled());
    QVERIFY(!d.control<QLineEdit>(ControlId::kHeight)->isEnabled());
    // The slider stays where the format change put it.
    QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->maximum(), 10);
    QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->value(), 7);
}

void TestOptionControls::pspAvcFormatAndItsLargestSize()
{
    CClipmillDlg& d = m_window.dlg();
    choose(d.control<QComboBox>(ControlId::kVideoFormat), 4);
    QCOMPARE(d.control<QComboBox>(ControlId::kFrameSize)->currentText(),
             QStringLiteral("480x272 (firmware 3.3+)"));
    // The edits take just the two numbers of the entry: "480x272 (firmware 3.3+)" gives 480 and
    // 272.
    QCOMPARE(d.control<QLineEdit>(ControlId::kWidth)->text(), QStringLiteral("480"));
    QCOMPARE(d.control<QLineEdit>(ControlId::kHeight)->text(), QStringLiteral("272"));
    QCOMPARE(d.control<QComboBox>(ControlId::kQuality)->currentText(),
             QStringLiteral("768 kbits/s"));
    // Nine bitrates for this format, so the range shrinks from 0..9 to 0..8; the position stays at
    // 6, which is 768 here and was 1024 in the iPod list.
    QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->maximum(), 8);
    QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->value(), 6);

    // The first entry of this list is a real size, not "Custom...", so position 0 fills the edits
    // and leaves them locked. Unlocking depends on the entry, not on its position.
    choose(d.control<QComboBox>(ControlId::kFrameSize), 0);
    QCOMPARE(d.control<QComboBox>(ControlId::kFrameSize)->currentText(),
             QStringLiteral("720x480 (firmware 3.3+)"));
    QCOMPARE(d.control<QLineEdit>(ControlId::kWidth)->text(), QStringLiteral("720"));
    QCOMPARE(d.control<QLineEdit>(ControlId::kHeight)->text(), QStringLiteral("480"));
    QVERIFY(!d.control<QLineEdit>(ControlId::kWidth)->isEnabled());
    QVERIFY(!d.control<QLineEdit>(ControlId::kHeight)->isEnabled());
}

void TestOptionControls::generalMp4CustomUnlocksAndOriginalLocksTheEdits()
{
    CClipmillDlg& d = m_window.dlg();
    choose(d.control<QComboBox>(ControlId::kVideoFormat), 6);
    QCOMPARE(d.control<QComboBox>(ControlId::kFrameSize)->currentText(),
             QStringLiteral("Original"));
    QVERIFY(!d.control<QLineEdit>(ControlId::kWidth)->isEnabled());

    choose(d.control<QComboBox>(ControlId::kFrameSize), 0);
    QVERIFY(d.control<QLineEdit>(ControlId::kWidth)->isEnabled());
    QVERIFY(d.control<QLineEdit>(ControlId::kHeight)->isEnabled());
    // Selects the old text so that the typed digits replace it instead of being added to it.
    d.control<QLineEdit>(ControlId::kWidth)->selectAll();
    QTest::keyClicks(d.control<QLineEdit>(ControlId::kWidth), QStringLiteral("640"));
    QCOMPARE(d.control<QLineEdit>(ControlId::kWidth)->text(), QStringLiteral("640"));
    // The typed width counts at once, with no Enter or change of focus. The height was not edited,
    // so 240 stays beside the new 640. The blanks in the pattern keep it from matching part of a
    // longer number.
    QVERIFY(commandOf(d, "/in/a.flv", "/out/a.mp4").contains(" -s 640x240 "));

    choose(d.control<QComboBox>(ControlId::kFrameSize), 1);
    QVERIFY(!d.control<QLineEdit>(ControlId::kWidth)->isEnabled());
    QVERIFY(!d.control<QLineEdit>(ControlId::kHeight)->isEnabled());
    // Going back to "Original" locks the edits but does not restore their texts. That the command
    // below has no size is therefore due to the selected entry, not to what the edits hold.
    QCOMPARE(d.control<QLineEdit>(ControlId::kWidth)->text(), QStringLiteral("640"));
    QCOMPARE(d.control<QLineEdit>(ControlId::kHeight)->text(), QStringLiteral("240"));
    QVERIFY(!commandOf(d, "/in/a.flv", "/out/a.mp4").contains(" -s "));

    // The radio buttons do the same through the first two entries.
    QTest::mouseClick(d.control<QRadioButton>(ControlId::kCustomSize), Qt::LeftButton);
    QCOMPARE(d.control<QComboBox>(ControlId::kFrameSize)->currentIndex(), 0);
    QVERIFY(d.control<QLineEdit>(ControlId::kWidth)->isEnabled());
    QTest::mouseClick(d.control<QRadioButton>(ControlId::kOriginalSize), Qt::LeftButton);
    QCOMPARE(d.control<QComboBox>(ControlId::kFrameSize)->currentIndex(), 1);
    QVERIFY(!d.control<QLineEdit>(ControlId::kWidth)->isEnabled());
}

void TestOptionControls::mp3BitratesStayForThreeGp()
{
    CClipmillDlg& d = m_window.dlg();
    // The order matters: MP3 fills the bitrate list and its label, and 3GP then refills neither.
    // 3GP just selects the third entry of whatever list it finds, 56 in 32, 48, 56.
    choose(d.control<QComboBox>(ControlId::kOutputType), 3);
    choose(d.control<QComboBox>(ControlId::kOutputType), 5);
    QCOMPARE(entriesOf(d.control<QComboBox>(ControlId::kQuality)), kMp3Bitrates);
    QCOMPARE(d.control<QComboBox>(ControlId::kQuality)->currentText(),
             QStringLiteral("56 kbits/s"));
    QCOMPARE(d.control<QLabel>(ControlId::kQualityLabel)->text(), QStringLiteral("Audio Bitrate:"));
    // The bitrate that was carried over reaches the command, along with 3GP's own preselected size
    // of 176x144.
    QVERIFY(commandOf(d, "/in/a.flv", "/out/a.3gp").contains(" -b 56k -bt 156k -s 176x144 "));
}

void TestOptionControls::outputTypeChangeLeavesTheSlider()
{
    CClipmillDlg& d = m_window.dlg();
    choose(d.control<QComboBox>(ControlId::kOutputType),
           1); // MPEG, fifteen entries, "2000 kbits/s"
    // The slider still has the iPod range, 0 to 9 at position 6, while the new list has fifteen
    // entries with position 7 selected.
    QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->maximum(), 9);
    QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->value(), 6);
    QCOMPARE(d.control<QComboBox>(ControlId::kQuality)->currentText(),
             QStringLiteral("2000 kbits/s"));

    // The step counts from the slider, not from the list: 6 goes to 5, and entry 5 is 900. The
    // selection jumps from 2000 past 1200.
    press(Qt::Key_Left);
    QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->value(), 5);
    QCOMPARE(d.control<QComboBox>(ControlId::kQuality)->currentText(),
             QStringLiteral("900 kbits/s"));
    // The end of the old range is position 9, so the key reaches 3000 and not the list's last
    // entry, 8000.
    press(Qt::Key_End);
    QCOMPARE(d.control<QComboBox>(ControlId::kQuality)->currentText(),
             QStringLiteral("3000 kbits/s"));

    // A video format change fits the slider to the list, for every output type.
    choose(d.control<QComboBox>(ControlId::kVideoFormat), 1);
    // The range now covers the fifteen entries, and the slider stands on the selected bitrate:
    // 3000 was at position 9 and is kept. For the MPEG formats a format change keeps the bitrate;
    // sliderBeyondAShorterListSelectsTheLastEntry shows the same with 2000 at position 7.
    QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->maximum(), 14);
    QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->value(), 9);
    QCOMPARE(d.control<QComboBox>(ControlId::kQuality)->currentText(),
             QStringLiteral("3000 kbits/s"));
}

void TestOptionControls::threeGpSizesFillTheEdits()
{
    CClipmillDlg& d = m_window.dlg();
    choose(d.control<QComboBox>(ControlId::kOutputType), 5);
    // Position 10 is "352x288", counting "Custom..." as 0.
    choose(d.control<QComboBox>(ControlId::kFrameSize), 10);
    QCOMPARE(d.control<QLineEdit>(ControlId::kWidth)->text(), QStringLiteral("352"));
    QCOMPARE(d.control<QLineEdit>(ControlId::kHeight)->text(), QStringLiteral("288"));
    QVERIFY(!d.control<QLineEdit>(ControlId::kWidth)->isEnabled());

    choose(d.control<QComboBox>(ControlId::kFrameSize),
           0); // "Custom..." unlocks and keeps the texts
    QVERIFY(d.control<QLineEdit>(ControlId::kWidth)->isEnabled());
    QVERIFY(d.control<QLineEdit>(ControlId::kHeight)->isEnabled());
    QCOMPARE(d.control<QLineEdit>(ControlId::kWidth)->text(), QStringLiteral("352"));

    // A fixed size overwrites the texts that "Custom..." had kept and locks the edits again.
    choose(d.control<QComboBox>(ControlId::kFrameSize), 4);
    QCOMPARE(d.control<QLineEdit>(ControlId::kWidth)->text(), QStringLiteral("176"));
    QCOMPARE(d.control<QLineEdit>(ControlId::kHeight)->text(), QStringLiteral("144"));
    QVERIFY(!d.control<QLineEdit>(ControlId::kWidth)->isEnabled());
    QVERIFY(!d.control<QLineEdit>(ControlId::kHeight)->isEnabled());
}

void TestOptionControls::radiosPickTheFirstTwoDeviceSizes()
{
    CClipmillDlg& d = m_window.dlg();
    // The radio selects entry 0 whatever it is. In the iPod list that is the device size 640x352,
    // so the edits are filled and stay locked although the radio checked is "Custom".
    QTest::mouseClick(d.control<QRadioButton>(ControlId::kCustomSize), Qt::LeftButton);
    QCOMPARE(d.control<QComboBox>(ControlId::kFrameSize)->currentText(), QStringLiteral("640x352"));
    QCOMPARE(d.control<QLineEdit>(ControlId::kWidth)->text(), QStringLiteral("640"));
    QCOMPARE(d.control<QLineEdit>(ControlId::kHeight)->text(), QStringLiteral("352"));
    QVERIFY(!d.control<QLineEdit>(ControlId::kWidth)->isEnabled());
    QVERIFY(d.control<QRadioButton>(ControlId::kCustomSize)->isChecked());

    // In the same way this radio selects entry 1, which is 576x400 in this list and "Original"
    // only in the lists that have such an entry.
    QTest::mouseClick(d.control<QRadioButton>(ControlId::kOriginalSize), Qt::LeftButton);
    QCOMPARE(d.control<QComboBox>(ControlId::kFrameSize)->currentText(), QStringLiteral("576x400"));
    QCOMPARE(d.control<QLineEdit>(ControlId::kWidth)->text(), QStringLiteral("576"));
    QCOMPARE(d.control<QLineEdit>(ControlId::kHeight)->text(), QStringLiteral("400"));

    // The radio buttons do not follow the list.
    choose(d.control<QComboBox>(ControlId::kVideoFormat), 6);
    choose(d.control<QComboBox>(ControlId::kFrameSize), 0);
    QVERIFY(d.control<QRadioButton>(ControlId::kOriginalSize)->isChecked());
    QVERIFY(!d.control<QRadioButton>(ControlId::kCustomSize)->isChecked());
}

void TestOptionControls::sliderBeyondAShorterListSelectsTheLastEntry()
{
    CClipmillDlg& d = m_window.dlg();
    choose(d.control<QComboBox>(ControlId::kOutputType), 1);
    choose(d.control<QComboBox>(ControlId::kVideoFormat),
           0); // the slider now spans the fifteen MPEG entries
    QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->maximum(), 14);
    // The format change moves the slider from 6 to 7, the position of the preselected 2000.
    QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->value(), 7);
    choose(d.control<QComboBox>(ControlId::kOutputType), 4); // ten entries; the slider keeps 0..14
    QCOMPARE(d.control<QComboBox>(ControlId::kQuality)->count(), 10);
    QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->maximum(), 14);

    // Position 14 has no entry in a list of ten, so the selection stops at the last one, position
    // 9, and the command below gets its 2048.
    press(Qt::Key_End);
    QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->value(), 14);
    QCOMPARE(d.control<QComboBox>(ControlId::kQuality)->currentText(),
             QStringLiteral("2048 kbits/s"));
    QVERIFY(commandOf(d, "/in/a.flv", "/out/a.mp4").contains(" -b 2048k "));
    // Walks down through the whole range. Positions 13 to 9 leave the list on its last entry, so
    // the first five presses change no bitrate; from 8 down, the list and the slider agree.
    for (int position = 13; position >= 0; --position) {
        press(Qt::Key_Left);
        QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->value(), position);
        QCOMPARE(d.control<QComboBox>(ControlId::kQuality)->currentIndex(), qMin(position, 9));
    }
    // The size of a page step is left open here. What must hold is that the list keeps a selection
    // after page keys from the bottom of the range; an index of -1 would mean none.
    press(Qt::Key_PageDown);
    press(Qt::Key_PageUp, 2);
    QVERIFY(d.control<QComboBox>(ControlId::kQuality)->currentIndex() >= 0);
}

// A screen reader's actions change the same things as the mouse and the keyboard: the
// radios' frame sizes and the slider's bitrate reach the command.
void TestOptionControls::accessibleActionsDoWhatTheMouseDoes()
{
    CClipmillDlg& d = m_window.dlg();
    // Triggers the first action the radio offers to assistive tools, whatever its name. A failed
    // check in here returns from the lambda alone, so the checks after each call are what tie the
    // action to its effect.
    const auto act = [](QWidget* radio) {
        QAccessibleActionInterface* actions =
            QAccessible::queryAccessibleInterface(radio)->actionInterface();
        QVERIFY(actions && !actions->actionNames().isEmpty());
        actions->doAction(actions->actionNames().first());
    };
    choose(d.control<QComboBox>(ControlId::kVideoFormat), 6); // General MP4 Video
    act(d.control<QRadioButton>(ControlId::kCustomSize));
    QVERIFY(d.control<QRadioButton>(ControlId::kCustomSize)->isChecked());
    QCOMPARE(d.control<QComboBox>(ControlId::kFrameSize)->currentIndex(), 0);
    QVERIFY(d.control<QLineEdit>(ControlId::kWidth)->isEnabled());
    // The edits still hold 320 and 240 from start-up, and "Custom..." puts them into the command.
    QVERIFY(commandOf(d, "/in/a.flv", "/out/a.mp4").contains(" -s 320x240 "));
    act(d.control<QRadioButton>(ControlId::kOriginalSize));
    QCOMPARE(d.control<QComboBox>(ControlId::kFrameSize)->currentIndex(), 1);
    QVERIFY(!d.control<QLineEdit>(ControlId::kWidth)->isEnabled());
    QVERIFY(!commandOf(d, "/in/a.flv", "/out/a.mp4").contains(" -s "));

    choose(d.control<QComboBox>(ControlId::kVideoFormat), 0); // iPod (MPEG4): 256 .. 2048 kbit/s
    // Moves the selection to the last bitrate first, so that the 512 checked below can come only
    // from the accessible call.
    press(Qt::Key_End);
    QCOMPARE(d.control<QComboBox>(ControlId::kQuality)->currentText(),
             QStringLiteral("2048 kbits/s"));
    QAccessibleValueInterface* slider =
        QAccessible::queryAccessibleInterface(d.control<QSlider>(ControlId::kQualitySlider))
            ->valueInterface();
    QVERIFY(slider);
    // Sets the value with no key or mouse event, so the bitrate list has to follow the slider's
    // value itself. Position 2 of 256, 384, 512 gives 512.
    slider->setCurrentValue(2);
    QCOMPARE(d.control<QSlider>(ControlId::kQualitySlider)->value(), 2);
    QCOMPARE(d.control<QComboBox>(ControlId::kQuality)->currentText(),
             QStringLiteral("512 kbits/s"));
    QVERIFY(commandOf(d, "/in/a.flv", "/out/a.mp4").contains(" -b 512k "));

    // Clicking the radio that is checked already applies its size again, as designed.
    choose(d.control<QComboBox>(ControlId::kVideoFormat), 6);
    choose(d.control<QComboBox>(ControlId::kFrameSize), 0);
    // The radio has been checked since the accessible action above, while the list was moved to
    // "Custom..." without it. A click on a checked radio emits clicked but not toggled, so the
    // dialog has to react to the click itself to bring the list back to entry 1.
    QTest::mouseClick(d.control<QRadioButton>(ControlId::kOriginalSize), Qt::LeftButton);
    QCOMPARE(d.control<QComboBox>(ControlId::kFrameSize)->currentIndex(), 1);
}

void TestOptionControls::buildCommandReadsTheControlsAndTheJobRow()
{
    CClipmillDlg& d = m_window.dlg();
    // The commands start with the quoted path of the engine's working copy, which depends on the
    // sandbox and so cannot be written out in the expected text.
    const QByteArray encoder = "\"" + d.run().workCopy().toUtf8() + "\"";
    // Lists the clip untrimmed, from 0 to its full 120, which is why the first command has neither
    // -ss nor -t.
    BatchRows::listSource(d, "C:\\In\\clip.flv", 120, 0, 120);

    // Outside a batch the current job is the first row.
    QCOMPARE(d.run().batch().m_nCurrentJob, 0);
    // The start-up choices in full: 1024 kbits/s, 320x240 and stereo as -ac 2. The whole text is
    // compared, so the order of the arguments is fixed as well.
    QCOMPARE(commandOf(d, "C:\\In\\clip.flv", "C:\\Out\\clip.mp4"),
             encoder + QByteArray(
                           " -y -i \"C:\\In\\clip.flv\" -f mp4 -vcodec libxvid "
                           "-b 1024k -bufsize 2500k -maxrate 2500k -g 250 -threads auto -s 320x240 "
                           "-acodec libfaac -ac 2 -ab 128k \"C:\\Out\\clip.mp4\""));

    // The row holds a trim now.
    d.run().model().setTrim(0, 30, 90);
    choose(d.control<QComboBox>(ControlId::kVideoFormat), 4);
    choose(d.control<QComboBox>(ControlId::kFrameSize), 3);
    // Home comes first so that the three steps count from 0, wherever the format change left the
    // slider; position 3 is 512.
    press(Qt::Key_Home);
    press(Qt::Key_Right, 3);
    QCOMPARE(d.control<QComboBox>(ControlId::kQuality)->currentText(),
             QStringLiteral("512 kbits/s"));
    // The engine takes a start and a length, not an end: a trim from 30 to 90 becomes -ss 30 -t
    // 60, since 90 - 30 = 60.
    QCOMPARE(
        commandOf(d, "C:\\In\\clip.flv", "C:\\Out\\clip.mp4"),
        encoder +
            QByteArray(" -y -i \"C:\\In\\clip.flv\" -ss 30 -t 60 -f mp4 "
                       "-vcodec libx264 -level 13 -s 320x240 -r 29.97 -b 512k -bt 512k -bufsize "
                       "512k -maxrate 512k -g 250 -coder 1 -acodec libfaac -ac 2 -ar 48000 -ab "
                       "128k \"C:\\Out\\clip.mp4\""));

    // The output type brings its own preselected 2000, so the 512 chosen before does not carry
    // over, and the MPEG2 format keeps that 2000. The size selected is "Original", so there is no
    // -s. The trim belongs to the row and survives the change of type.
    choose(d.control<QComboBox>(ControlId::kOutputType), 1);
    choose(d.control<QComboBox>(ControlId::kVideoFormat), 1);
    QCOMPARE(commandOf(d, "C:\\In\\clip.flv", "C:\\Out\\clip.mpg"),
             encoder + QByteArray(" -y -i \"C:\\In\\clip.flv\" -ss 30 -t 60 -vcodec "
                                  "mpeg2video -b 2000k -bt 2200k -ac 2 \"C:\\Out\\clip.mpg\""));

    // Clears the selection directly, since choose is meant for picking an entry. With no output
    // type there is no command to build, and the result is an empty byte array rather than a
    // partial command.
    d.control<QComboBox>(ControlId::kOutputType)->setCurrentIndex(-1);
    QCOMPARE(commandOf(d, "C:\\In\\clip.flv", "C:\\Out\\clip.mpg"), QByteArray());
}

// The test class is defined in this .cpp, so the moc output has to be included after it; without
// that include the class's meta-object would be missing at link time.
REEL_TEST_MAIN(TestOptionControls, QApplication)
#include "tst_OptionControls.moc"
