// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/ConversionRules.h"
#include "profiles/JobRow.h"
#include "profiles/ProfileCatalogue.h"
#include "tests/support/TestSandbox.h"

#include <QtTest>
#include <limits>

using namespace ProfileCatalogue;

// Checks the small text rules that the command builders rest on, then the tables of the profile
// catalogue against themselves. The first four tests feed one text rule each from a data table.
// The last two walk the catalogue by index until a lookup returns null, so they follow the tables
// as entries are added, and they make sure that a default index can be used to look up its list.
class TestConversionRules : public QObject
{
    Q_OBJECT

public:
    explicit TestConversionRules(TestSandbox&) {}

private Q_SLOTS:
    void bitrateValue_data();
    void bitrateValue();
    void sizeOptionLimits_data();
    void sizeOptionLimits();
    void trimOption_data();
    void trimOption();
    void sizeTextsOfEntry_data();
    void sizeTextsOfEntry();
    void deviceFormatDefaultsMatchTheirEntries();
    void everyDefaultSelectsAnEntry();
};

void TestConversionRules::bitrateValue_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("kbits");
    // Only the leading number counts; the unit behind it is dropped, and a blank in front is
    // skipped. A text that does not begin with a number gives 0 instead of an error.
    QTest::newRow("video entry") << "1024 kbits/s" << 1024;
    QTest::newRow("audio entry") << "56 kbits/s" << 56;
    QTest::newRow("number only") << "128" << 128;
    QTest::newRow("leading blank") << " 128 kbits/s" << 128;
    QTest::newRow("no number") << "kbits/s" << 0;
    QTest::newRow("nothing selected") << "" << 0;
}

void TestConversionRules::bitrateValue()
{
    QFETCH(QString, entry);
    QFETCH(int, kbits);
    QCOMPARE(BitrateValue(entry), kbits);
}

void TestConversionRules::sizeOptionLimits_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QByteArray>("option");
    QTest::newRow("usual") << "320"
                           << "240" << QByteArray(" -s 320x240");
    // The limits are inclusive at 11x11 and 2499x1999. The four rows after those go one step
    // beyond on a single side and expect no option at all, not a clamped size.
    QTest::newRow("smallest") << "11"
                              << "11" << QByteArray(" -s 11x11");
    QTest::newRow("largest") << "2499"
                             << "1999" << QByteArray(" -s 2499x1999");
    QTest::newRow("width 10") << "10"
                              << "240" << QByteArray();
    QTest::newRow("height 10") << "320"
                               << "10" << QByteArray();
    QTest::newRow("width 2500") << "2500"
                                << "240" << QByteArray();
    QTest::newRow("height 2000") << "320"
                                 << "2000" << QByteArray();
    QTest::newRow("emptied edits") << ""
                                   << "" << QByteArray();
    // The option is written from the parsed numbers, so 0320 comes out as 320 and the text of the
    // edit is not copied.
    QTest::newRow("leading zeros read as number") << "0320"
                                                  << "0240" << QByteArray(" -s 320x240");
}

void TestConversionRules::sizeOptionLimits()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QByteArray, option);
    QCOMPARE(SizeOption(width, height), option);
}

void TestConversionRules::trimOption_data()
{
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QByteArray>("option");
    QTest::newRow("untrimmed") << "120"
                               << "0"
                               << "120" << QByteArray();
    QTest::newRow("trimmed back to the whole file") << "95"
                                                    << "0"
                                                    << "95" << QByteArray();
    QTest::newRow("start 0, early end") << "120"
                                        << "0"
                                        << "45" << QByteArray(" -ss 0 -t 45");
    // The value after -t is end minus start, 120 - 5 = 115. A full end alone does not make a row
    // untrimmed, since the start has moved.
    QTest::newRow("late start, full end") << "120"
                                          << "5"
                                          << "120" << QByteArray(" -ss 5 -t 115");
    QTest::newRow("both ends") << "120"
                               << "30"
                               << "90" << QByteArray(" -ss 30 -t 60");
    // The whole-file test compares the texts, not the numbers.
    QTest::newRow("same number, other text") << "60"
                                             << "0"
                                             << "060" << QByteArray(" -ss 0 -t 60");
    // A row without texts gives no option, where taking its texts as numbers could have written a
    // trim of length 0.
    QTest::newRow("empty row") << ""
                               << ""
                               << "" << QByteArray();
}

void TestConversionRules::trimOption()
{
    QFETCH(QString, duration);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QByteArray, option);
    QCOMPARE(TrimOption(JobRow{duration, start, end}), option);
}

void TestConversionRules::sizeTextsOfEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    // The width is the text before the x, and the height ends at the first blank, which cuts off
    // the remark.
    QTest::newRow("remark") << "320x240 (Recommended)"
                            << "320"
                            << "240";
    QTest::newRow("firmware remark") << "720x480 (firmware 3.3+)"
                                     << "720"
                                     << "480";
    QTest::newRow("no blank") << "352x288"
                              << "352"
                              << "288";
    // Without an x the width stays empty and the whole text lands in the height. Callers must not
    // take a filled height as proof of a size.
    QTest::newRow("no x") << "Original"
                          << ""
                          << "Original";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestConversionRules::sizeTextsOfEntry()
{
    QFETCH(QString, entry);
    QFETCH(QString, width);
    QFETCH(QString, height);
    // The namespace has to be written out: inside this class the plain name finds the test slot of
    // the same name first, in spite of the using directive.
    const SizeTexts size = ProfileCatalogue::sizeTextsOfEntry(entry);
    QCOMPARE(size.width, width);
    QCOMPARE(size.height, height);
}

void TestConversionRules::deviceFormatDefaultsMatchTheirEntries()
{
    // The edits a device format sets are the size of its default entry.
    for (int f = 0; mp4DeviceFormat(f); ++f) {
        const Mp4DeviceFormat& format = *mp4DeviceFormat(f);
        // Formats of another kind have no list entry that their edits would have to repeat, so
        // they are passed over.
        if (format.frameSizeKind != FrameSizeKind::Sizes)
            continue;
        const SizeTexts size =
            ProfileCatalogue::sizeTextsOfEntry(format.frameSizes.at(format.frameSizeDefault));
        // Compared as texts, since these go into the edits as they stand; 320 and 0320 would count
        // as different.
        QCOMPARE(format.widthText, size.width);
        QCOMPARE(format.heightText, size.height);
    }
}

void TestConversionRules::everyDefaultSelectsAnEntry()
{
    for (int f = 0; mp4DeviceFormat(f); ++f) {
        const Mp4DeviceFormat& format = *mp4DeviceFormat(f);
        // A default equal to the list's size would already be one past its end, hence the strict
        // comparison. An empty list fails too.
        QVERIFY(format.bitrateDefault < bitrateEntries(format.bitrates).size());
        QVERIFY(format.frameSizeDefault < format.frameSizes.size());
    }
    // The indexes next to the table return null instead of reading beyond it. The loops here
    // depend on that to stop.
    QVERIFY(!mp4DeviceFormat(7));
    QVERIFY(!mp4DeviceFormat(-1));
    for (int t = 0; outputTypeProfile(t); ++t) {
        const OutputTypeProfile& profile = *outputTypeProfile(t);
        QVERIFY(profile.videoFormatDefault < profile.videoFormats.size());
        QVERIFY(profile.channelDefault < profile.channels.size());
        // The frame size and bitrate defaults are checked only where the profile brings its own
        // list; with another fill the profile's list is not the one to measure against.
        if (profile.frameSizeFill == ListFill::Replace)
            QVERIFY(profile.frameSizeDefault < profile.frameSizes.size());
        if (profile.bitrateFill == ListFill::Replace)
            QVERIFY(profile.bitrateDefault < bitrateEntries(profile.bitrates).size());
    }
    // Six output types, 0 to 5, matching the range that the command dispatch accepts.
    QVERIFY(!outputTypeProfile(6));
    QVERIFY(!outputTypeProfile(-1));
}

REEL_TEST_MAIN(TestConversionRules, QCoreApplication)
#include "tst_ConversionRules.moc"
