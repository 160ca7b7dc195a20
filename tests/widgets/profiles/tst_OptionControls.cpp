#include "app/ClipmillDlg.h"
#include "tests/support/ScriptedShell.h"
#include "tests/support/TestSandbox.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace
{

QStringList entriesOf(const QComboBox* list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries.append(list->itemText(i));
    return entries;
}

QStringList kbits(std::initializer_list<int> values)
{
    QStringList entries;
    for (int v : values)
        entries.append(QString::number(v) + QStringLiteral(" kbits/s"));
    return entries;
}

const QStringList kMp4Formats = {"iPod (MPEG4)",     "iPod (H.264)",  "iPhone (MPEG4)",
                                 "iPhone (H.264)",   "PSP (MP4-AVC)", "PSP (MP4)",
                                 "General MP4 Video"};
const QStringList kIpodMpeg4Bitrates =
    kbits({256, 384, 512, 576, 640, 768, 1024, 1408, 1536, 2048});
const QStringList kMp3Bitrates =
    kbits({32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 350, 380});

} // namespace

// The option controls of the main window, driven as a user drives them: a choice in a list
// (only while it is enabled), keys on the quality slider, clicks on the radio buttons.
class TestOptionControls : public QObject
{
    Q_OBJECT

public:
    explicit TestOptionControls(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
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
    void press(Qt::Key key, int times = 1);

    TestSandbox& m_sandbox;
    std::unique_ptr<ScriptedShell> m_shell;
    std::unique_ptr<CClipmillDlg> m_dlg;
};

void TestOptionControls::init()
{
    m_shell = std::make_unique<ScriptedShell>(m_sandbox.programFolder());
    m_shell->onStart = [](const QString&, qint64*) { return true; };
    m_dlg = std::make_unique<CClipmillDlg>(*m_shell);
    QVERIFY(m_dlg->OnInitDialog());
    m_dlg->show();
}

void TestOptionControls::cleanup()
{
    m_dlg.reset();
    m_shell.reset();
}

void TestOptionControls::choose(QComboBox* list, int index)
{
    QVERIFY(list->isEnabled());
    QVERIFY(index < list->count());
    list->setCurrentIndex(index);
    Q_EMIT list->activated(index);
}

void TestOptionControls::press(Qt::Key key, int times)
{
    QVERIFY(m_dlg->m_sliderQuality->isEnabled());
    for (int i = 0; i < times; ++i)
        QTest::keyClick(m_dlg->m_sliderQuality, key);
}

void TestOptionControls::startUpSelectsIpodMpeg4()
{
    CClipmillDlg& d = *m_dlg;
    QCOMPARE(d.m_comboOutputType->currentIndex(), 4);
    QCOMPARE(entriesOf(d.m_comboVideoFormat), kMp4Formats);
    QCOMPARE(d.m_comboVideoFormat->currentText(), QStringLiteral("iPod (MPEG4)"));
    QVERIFY(d.m_comboVideoFormat->isEnabled());
    QCOMPARE(d.m_comboFrameSize->currentText(), QStringLiteral("320x240 (Recommended)"));
    QCOMPARE(d.m_editWidth->text(), QStringLiteral("320"));
    QCOMPARE(d.m_editHeight->text(), QStringLiteral("240"));
    QVERIFY(!d.m_editWidth->isEnabled());
    QVERIFY(!d.m_editHeight->isEnabled());
    QCOMPARE(d.m_sliderQuality->minimum(), 0);
    QCOMPARE(d.m_sliderQuality->maximum(), 9);
    QCOMPARE(d.m_sliderQuality->value(), 6);
    QCOMPARE(entriesOf(d.m_comboQuality), kIpodMpeg4Bitrates);
    QCOMPARE(d.m_comboQuality->currentText(), QStringLiteral("1024 kbits/s"));
    QCOMPARE(d.m_comboChannels->currentText(), QStringLiteral("Stereo"));
    QCOMPARE(d.m_staticQualityLabel->text(), QStringLiteral("Video Bitrate:"));
    QVERIFY(d.m_radioOriginal->isChecked());
    QVERIFY(!d.m_radioCustom->isChecked());
}

void TestOptionControls::outputTypeFillsItsProfile_data()
{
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
    const QStringList general =
        kbits({100, 150, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1150, 1500, 1950, 2250});
    const QStringList ipodSizes = {"640x352", "576x400", "480x320", "320x240 (Recommended)",
                                   "320x192", "288x256"};
    QTest::newRow("AVI") << 0 << QStringList{"MPEG4-AVI"} << 0 << false << monoStereo << 1
                         << customOriginal << 1 << true << general << 5 << "Video Bitrate:"
                         << "320"
                         << "240";
    QTest::newRow("MPEG") << 1 << QStringList{"MPEG1", "MPEG2"} << 0 << true << monoStereo << 1
                          << customOriginal << 1 << true
                          << kbits({100, 200, 300, 500, 700, 900, 1200, 2000, 2500, 3000, 4000,
                                    5000, 6000, 7000, 8000})
                          << 7 << "Video Bitrate:"
                          << "320"
                          << "240";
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

    CClipmillDlg& d = *m_dlg;
    // Start from "General MP4 Video" with the edits unlocked: every output type locks them.
    choose(d.m_comboVideoFormat, 6);
    choose(d.m_comboFrameSize, 0);
    QVERIFY(d.m_editWidth->isEnabled());
    QCOMPARE(d.m_sliderQuality->maximum(), 10);
    QCOMPARE(d.m_sliderQuality->value(), 7);

    choose(d.m_comboOutputType, type);
    QCOMPARE(entriesOf(d.m_comboVideoFormat), formats);
    QCOMPARE(d.m_comboVideoFormat->currentIndex(), format);
    QCOMPARE(d.m_comboVideoFormat->isEnabled(), formatEnabled);
    QVERIFY(d.m_comboVideoFormat->isVisible());
    QCOMPARE(entriesOf(d.m_comboChannels), channels);
    QCOMPARE(d.m_comboChannels->currentIndex(), channel);
    QCOMPARE(entriesOf(d.m_comboFrameSize), sizes);
    QCOMPARE(d.m_comboFrameSize->currentIndex(), size);
    QCOMPARE(d.m_comboFrameSize->isEnabled(), sizeEnabled);
    QCOMPARE(entriesOf(d.m_comboQuality), bitrates);
    QCOMPARE(d.m_comboQuality->currentIndex(), bitrate);
    QVERIFY(d.m_comboQuality->isEnabled());
    QCOMPARE(d.m_staticQualityLabel->text(), label);
    QCOMPARE(d.m_editWidth->text(), width);
    QCOMPARE(d.m_editHeight->text(), height);
    QVERIFY(!d.m_editWidth->isEnabled());
    QVERIFY(!d.m_editHeight->isEnabled());
    // The slider stays where the format change put it.
    QCOMPARE(d.m_sliderQuality->maximum(), 10);
    QCOMPARE(d.m_sliderQuality->value(), 7);
}

void TestOptionControls::pspAvcFormatAndItsLargestSize()
{
    CClipmillDlg& d = *m_dlg;
    choose(d.m_comboVideoFormat, 4);
    QCOMPARE(d.m_comboFrameSize->currentText(), QStringLiteral("480x272 (firmware 3.3+)"));
    QCOMPARE(d.m_editWidth->text(), QStringLiteral("480"));
    QCOMPARE(d.m_editHeight->text(), QStringLiteral("272"));
    QCOMPARE(d.m_comboQuality->currentText(), QStringLiteral("768 kbits/s"));
    QCOMPARE(d.m_sliderQuality->maximum(), 8);
    QCOMPARE(d.m_sliderQuality->value(), 6);

    choose(d.m_comboFrameSize, 0);
    QCOMPARE(d.m_comboFrameSize->currentText(), QStringLiteral("720x480 (firmware 3.3+)"));
    QCOMPARE(d.m_editWidth->text(), QStringLiteral("720"));
    QCOMPARE(d.m_editHeight->text(), QStringLiteral("480"));
    QVERIFY(!d.m_editWidth->isEnabled());
    QVERIFY(!d.m_editHeight->isEnabled());
}

void TestOptionControls::generalMp4CustomUnlocksAndOriginalLocksTheEdits()
{
    CClipmillDlg& d = *m_dlg;
    choose(d.m_comboVideoFormat, 6);
    QCOMPARE(d.m_comboFrameSize->currentText(), QStringLiteral("Original"));
    QVERIFY(!d.m_editWidth->isEnabled());

    choose(d.m_comboFrameSize, 0);
    QVERIFY(d.m_editWidth->isEnabled());
    QVERIFY(d.m_editHeight->isEnabled());
    d.m_editWidth->selectAll();
    QTest::keyClicks(d.m_editWidth, QStringLiteral("640"));
    QCOMPARE(d.m_editWidth->text(), QStringLiteral("640"));
    QVERIFY(d.BuildCommand("/in/a.flv", "/out/a.mp4").contains(" -s 640x240 "));

    choose(d.m_comboFrameSize, 1);
    QVERIFY(!d.m_editWidth->isEnabled());
    QVERIFY(!d.m_editHeight->isEnabled());
    QCOMPARE(d.m_editWidth->text(), QStringLiteral("640"));
    QCOMPARE(d.m_editHeight->text(), QStringLiteral("240"));
    QVERIFY(!d.BuildCommand("/in/a.flv", "/out/a.mp4").contains(" -s "));

    // The radio buttons do the same through the first two entries.
    QTest::mouseClick(d.m_radioCustom, Qt::LeftButton);
    QCOMPARE(d.m_comboFrameSize->currentIndex(), 0);
    QVERIFY(d.m_editWidth->isEnabled());
    QTest::mouseClick(d.m_radioOriginal, Qt::LeftButton);
    QCOMPARE(d.m_comboFrameSize->currentIndex(), 1);
    QVERIFY(!d.m_editWidth->isEnabled());
}

void TestOptionControls::mp3BitratesStayForThreeGp()
{
    CClipmillDlg& d = *m_dlg;
    choose(d.m_comboOutputType, 3);
    choose(d.m_comboOutputType, 5);
    QCOMPARE(entriesOf(d.m_comboQuality), kMp3Bitrates);
    QCOMPARE(d.m_comboQuality->currentText(), QStringLiteral("56 kbits/s"));
    QCOMPARE(d.m_staticQualityLabel->text(), QStringLiteral("Audio Bitrate:"));
    QVERIFY(d.BuildCommand("/in/a.flv", "/out/a.3gp").contains(" -b 56k -bt 156k -s 176x144 "));
}

void TestOptionControls::outputTypeChangeLeavesTheSlider()
{
    CClipmillDlg& d = *m_dlg;
    choose(d.m_comboOutputType, 1); // MPEG, fifteen entries, "2000 kbits/s"
    QCOMPARE(d.m_sliderQuality->maximum(), 9);
    QCOMPARE(d.m_sliderQuality->value(), 6);
    QCOMPARE(d.m_comboQuality->currentText(), QStringLiteral("2000 kbits/s"));

    press(Qt::Key_Left);
    QCOMPARE(d.m_sliderQuality->value(), 5);
    QCOMPARE(d.m_comboQuality->currentText(), QStringLiteral("900 kbits/s"));
    press(Qt::Key_End);
    QCOMPARE(d.m_comboQuality->currentText(), QStringLiteral("3000 kbits/s"));

    // A video format change fits the slider to the list, for every output type.
    choose(d.m_comboVideoFormat, 1);
    QCOMPARE(d.m_sliderQuality->maximum(), 14);
    QCOMPARE(d.m_sliderQuality->value(), 9);
    QCOMPARE(d.m_comboQuality->currentText(), QStringLiteral("3000 kbits/s"));
}

void TestOptionControls::threeGpSizesFillTheEdits()
{
    CClipmillDlg& d = *m_dlg;
    choose(d.m_comboOutputType, 5);
    choose(d.m_comboFrameSize, 10);
    QCOMPARE(d.m_editWidth->text(), QStringLiteral("352"));
    QCOMPARE(d.m_editHeight->text(), QStringLiteral("288"));
    QVERIFY(!d.m_editWidth->isEnabled());

    choose(d.m_comboFrameSize, 0); // "Custom..." unlocks and keeps the texts
    QVERIFY(d.m_editWidth->isEnabled());
    QVERIFY(d.m_editHeight->isEnabled());
    QCOMPARE(d.m_editWidth->text(), QStringLiteral("352"));

    choose(d.m_comboFrameSize, 4);
    QCOMPARE(d.m_editWidth->text(), QStringLiteral("176"));
    QCOMPARE(d.m_editHeight->text(), QStringLiteral("144"));
    QVERIFY(!d.m_editWidth->isEnabled());
    QVERIFY(!d.m_editHeight->isEnabled());
}

void TestOptionControls::radiosPickTheFirstTwoDeviceSizes()
{
    CClipmillDlg& d = *m_dlg;
    QTest::mouseClick(d.m_radioCustom, Qt::LeftButton);
    QCOMPARE(d.m_comboFrameSize->currentText(), QStringLiteral("640x352"));
    QCOMPARE(d.m_editWidth->text(), QStringLiteral("640"));
    QCOMPARE(d.m_editHeight->text(), QStringLiteral("352"));
    QVERIFY(!d.m_editWidth->isEnabled());
    QVERIFY(d.m_radioCustom->isChecked());

    QTest::mouseClick(d.m_radioOriginal, Qt::LeftButton);
    QCOMPARE(d.m_comboFrameSize->currentText(), QStringLiteral("576x400"));
    QCOMPARE(d.m_editWidth->text(), QStringLiteral("576"));
    QCOMPARE(d.m_editHeight->text(), QStringLiteral("400"));

    // The radio buttons do not follow the list.
    choose(d.m_comboVideoFormat, 6);
    choose(d.m_comboFrameSize, 0);
    QVERIFY(d.m_radioOriginal->isChecked());
    QVERIFY(!d.m_radioCustom->isChecked());
}

void TestOptionControls::sliderBeyondAShorterListSelectsTheLastEntry()
{
    CClipmillDlg& d = *m_dlg;
    choose(d.m_comboOutputType, 1);
    choose(d.m_comboVideoFormat, 0); // the slider now spans the fifteen MPEG entries
    QCOMPARE(d.m_sliderQuality->maximum(), 14);
    QCOMPARE(d.m_sliderQuality->value(), 7);
    choose(d.m_comboOutputType, 4); // ten entries; the slider keeps 0..14
    QCOMPARE(d.m_comboQuality->count(), 10);
    QCOMPARE(d.m_sliderQuality->maximum(), 14);

    press(Qt::Key_End);
    QCOMPARE(d.m_sliderQuality->value(), 14);
    QCOMPARE(d.m_comboQuality->currentText(), QStringLiteral("2048 kbits/s"));
    QVERIFY(d.BuildCommand("/in/a.flv", "/out/a.mp4").contains(" -b 2048k "));
    for (int position = 13; position >= 0; --position) {
        press(Qt::Key_Left);
        QCOMPARE(d.m_sliderQuality->value(), position);
        QCOMPARE(d.m_comboQuality->currentIndex(), qMin(position, 9));
    }
    press(Qt::Key_PageDown);
    press(Qt::Key_PageUp, 2);
    QVERIFY(d.m_comboQuality->currentIndex() >= 0);
}

// A screen reader's actions change the same things as the mouse and the keyboard: the
// radios' frame sizes and the slider's bitrate reach the command.
void TestOptionControls::accessibleActionsDoWhatTheMouseDoes()
{
    CClipmillDlg& d = *m_dlg;
    const auto act = [](QWidget* radio) {
        QAccessibleActionInterface* actions =
            QAccessible::queryAccessibleInterface(radio)->actionInterface();
        QVERIFY(actions && !actions->actionNames().isEmpty());
        actions->doAction(actions->actionNames().first());
    };
    choose(d.m_comboVideoFormat, 6); // General MP4 Video
    act(d.m_radioCustom);
    QVERIFY(d.m_radioCustom->isChecked());
    QCOMPARE(d.m_comboFrameSize->currentIndex(), 0);
    QVERIFY(d.m_editWidth->isEnabled());
    QVERIFY(d.BuildCommand("/in/a.flv", "/out/a.mp4").contains(" -s 320x240 "));
    act(d.m_radioOriginal);
    QCOMPARE(d.m_comboFrameSize->currentIndex(), 1);
    QVERIFY(!d.m_editWidth->isEnabled());
    QVERIFY(!d.BuildCommand("/in/a.flv", "/out/a.mp4").contains(" -s "));

    choose(d.m_comboVideoFormat, 0); // iPod (MPEG4): 256 .. 2048 kbit/s
    press(Qt::Key_End);
    QCOMPARE(d.m_comboQuality->currentText(), QStringLiteral("2048 kbits/s"));
    QAccessibleValueInterface* slider =
        QAccessible::queryAccessibleInterface(d.m_sliderQuality)->valueInterface();
    QVERIFY(slider);
    slider->setCurrentValue(2);
    QCOMPARE(d.m_sliderQuality->value(), 2);
    QCOMPARE(d.m_comboQuality->currentText(), QStringLiteral("512 kbits/s"));
    QVERIFY(d.BuildCommand("/in/a.flv", "/out/a.mp4").contains(" -b 512k "));

    // Clicking the radio that is checked already applies its size again, as designed.
    choose(d.m_comboVideoFormat, 6);
    choose(d.m_comboFrameSize, 0);
    QTest::mouseClick(d.m_radioOriginal, Qt::LeftButton);
    QCOMPARE(d.m_comboFrameSize->currentIndex(), 1);
}

void TestOptionControls::buildCommandReadsTheControlsAndTheJobRow()
{
    CClipmillDlg& d = *m_dlg;
    const QByteArray encoder = "\"" + d.run().workCopy().toUtf8() + "\"";
    d.m_listData->addTopLevelItem(
        new QTreeWidgetItem(QStringList{"C:\\In\\clip.flv", "120", "0", "120"}));

    // Outside a batch the current job is the first row.
    QCOMPARE(d.run().batch().m_nCurrentJob, 0);
    QCOMPARE(d.BuildCommand("C:\\In\\clip.flv", "C:\\Out\\clip.mp4"),
             encoder + QByteArray(
                           " -y -i \"C:\\In\\clip.flv\" -f mp4 -vcodec libxvid "
                           "-b 1024k -bufsize 2500k -maxrate 2500k -g 250 -threads auto -s 320x240 "
                           "-acodec libfaac -ac 2 -ab 128k \"C:\\Out\\clip.mp4\""));

    // The row holds a trim now.
    d.m_listData->topLevelItem(0)->setText(2, "30");
    d.m_listData->topLevelItem(0)->setText(3, "90");
    choose(d.m_comboVideoFormat, 4);
    choose(d.m_comboFrameSize, 3);
    press(Qt::Key_Home);
    press(Qt::Key_Right, 3);
    QCOMPARE(d.m_comboQuality->currentText(), QStringLiteral("512 kbits/s"));
    QCOMPARE(
        d.BuildCommand("C:\\In\\clip.flv", "C:\\Out\\clip.mp4"),
        encoder +
            QByteArray(" -y -i \"C:\\In\\clip.flv\" -ss 30 -t 60 -f mp4 "
                       "-vcodec libx264 -level 13 -s 320x240 -r 29.97 -b 512k -bt 512k -bufsize "
                       "512k -maxrate 512k -g 250 -coder 1 -acodec libfaac -ac 2 -ar 48000 -ab "
                       "128k \"C:\\Out\\clip.mp4\""));

    choose(d.m_comboOutputType, 1);
    choose(d.m_comboVideoFormat, 1);
    QCOMPARE(d.BuildCommand("C:\\In\\clip.flv", "C:\\Out\\clip.mpg"),
             encoder + QByteArray(" -y -i \"C:\\In\\clip.flv\" -ss 30 -t 60 -vcodec "
                                  "mpeg2video -b 2000k -bt 2200k -ac 2 \"C:\\Out\\clip.mpg\""));

    d.m_comboOutputType->setCurrentIndex(-1);
    QCOMPARE(d.BuildCommand("C:\\In\\clip.flv", "C:\\Out\\clip.mpg"), QByteArray());
}

REEL_TEST_MAIN(TestOptionControls, QApplication)
#include "tst_OptionControls.moc"
