// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ClipmillDlg.h"
#include "batch/ProfileChoice.h"
#include "profiles/CommandBuilders.h"
#include "profiles/JobRow.h"
#include "profiles/ProfileCatalogue.h"
#include "profiles/ProfileLists.h"
#include "resources/ControlIds.h"
#include "tests/support/ComboChoices.h"
#include "tests/support/ShownWindow.h"
#include "tests/support/TestSandbox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

// One rule fills the option lists: after start-up and a choice of output type and video
// format, the window shows what profileLists() says, and reelpress-batch, given the same two
// names and nothing else, chooses what the window then holds.
class TestProfileLists : public QObject
{
    Q_OBJECT

public:
    explicit TestProfileLists(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    void init();
    void cleanup();

    void windowAndBatchShareTheLists_data();
    void windowAndBatchShareTheLists();

private:
    TestSandbox& m_sandbox;
    ShownWindow m_window;
};

void TestProfileLists::init()
{
    QVERIFY(m_window.open(m_sandbox.programFolder()));
}

void TestProfileLists::cleanup()
{
    m_window.close();
}

// Every video format of every output type, named as the catalogue's tables name them.
void TestProfileLists::windowAndBatchShareTheLists_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("format");
    const QStringList types = ProfileCatalogue::outputTypeNames();
    for (int type = 0; type < types.size(); ++type) {
        const QStringList formats = ProfileCatalogue::outputTypeProfile(type)->videoFormats;
        for (int format = 0; format < formats.size(); ++format)
            QTest::addRow("%s / %s", qPrintable(types.at(type)), qPrintable(formats.at(format)))
                << type << format;
    }
}

void TestProfileLists::windowAndBatchShareTheLists()
{
    QFETCH(int, type);
    QFETCH(int, format);
    CClipmillDlg& d = m_window.dlg();
    chooseEntry(d.control<QComboBox>(ControlId::kOutputType), type);
    // A format list that stays locked holds its one entry.
    if (d.control<QComboBox>(ControlId::kVideoFormat)->isEnabled())
        chooseEntry(d.control<QComboBox>(ControlId::kVideoFormat), format);
    QCOMPARE(d.control<QComboBox>(ControlId::kVideoFormat)->currentIndex(), format);

    const std::optional<ProfileLists> lists = profileLists(type, format);
    QVERIFY(lists);
    QCOMPARE(entriesOf(d.control<QComboBox>(ControlId::kVideoFormat)), lists->formats);
    QCOMPARE(entriesOf(d.control<QComboBox>(ControlId::kChannels)), lists->channels);
    QCOMPARE(d.control<QComboBox>(ControlId::kChannels)->currentIndex(), lists->channelDefault);
    QCOMPARE(entriesOf(d.control<QComboBox>(ControlId::kQuality)), lists->bitrates);
    QCOMPARE(d.control<QComboBox>(ControlId::kQuality)->currentIndex(), lists->bitrateDefault);
    if (lists->sizeKind == ProfileCatalogue::FrameSizeKind::None) {
        // Sound only: the window locks the list it kept, the batch program has none.
        QVERIFY(!d.control<QComboBox>(ControlId::kFrameSize)->isEnabled());
        QVERIFY(lists->sizes.isEmpty());
    } else {
        QCOMPARE(entriesOf(d.control<QComboBox>(ControlId::kFrameSize)), lists->sizes);
        QCOMPARE(d.control<QComboBox>(ControlId::kFrameSize)->currentIndex(), lists->sizeDefault);
    }
    QCOMPARE(d.control<QLineEdit>(ControlId::kWidth)->text(), lists->widthText);
    QCOMPARE(d.control<QLineEdit>(ControlId::kHeight)->text(), lists->heightText);

    ProfileChoice choice;
    choice.type = ProfileCatalogue::outputTypeNames().at(type);
    choice.format = lists->formats.at(format);
    const ResolvedProfile batch = resolveProfile(choice);
    QCOMPARE(batch.error, QString());
    const ConversionSettings window = d.currentSettings();
    QCOMPARE(batch.settings.outputType, window.outputType);
    QCOMPARE(batch.settings.videoFormat, window.videoFormat);
    QCOMPARE(batch.settings.bitrateText, window.bitrateText);
    QCOMPARE(batch.settings.channels, window.channels);
    QCOMPARE(batch.settings.widthText, window.widthText);
    QCOMPARE(batch.settings.heightText, window.heightText);
    if (lists->sizeKind != ProfileCatalogue::FrameSizeKind::None)
        QCOMPARE(batch.settings.frameSize, window.frameSize);
    // Whatever the settings leave apart, the command is one.
    const QString encoder = QStringLiteral("/work/mp22.dll");
    const QString source = QStringLiteral("/in/clip.flv");
    const QString output = QStringLiteral("/out/clip.out");
    QCOMPARE(buildConversionCommand(batch.settings, JobRow(), encoder, source, output),
             buildConversionCommand(window, JobRow(), encoder, source, output));
}

REEL_TEST_MAIN(TestProfileLists, QApplication)
#include "tst_ProfileLists.moc"
