// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/TimeMask.h"
#include "tests/support/TestSandbox.h"

#include <QtTest>

namespace
{
// Checks a text field that shows a date or time through a mask such as hh:mm:ss: reading it,
// writing it, stepping a field and typing a digit over it. Runs of mask letters are fields, and
// the characters between them are literals that the text has to match. Reading takes from kNow the
// parts the mask lacks and limits fields to their ranges. Stepping and typing return no value when
// the text is to stay as it is, which the tables write as "-".
const QString kTime = QStringLiteral("hh:mm:ss");
const QString kDate = QStringLiteral("DD.MM.YYYY");
// Time masks take their date from here and date masks their time, 9:30 or 34200 s.
const DateTimeParts kNow{2024, 5, 17, 9, 30, 0};

// The text a result shows, or "-" when the text stays as it is.
QString shown(const TimeMask& mask, const std::optional<DateTimeValue>& value)
{
    return value ? mask.textOf(*value) : QStringLiteral("-");
}
} // namespace

class TestTimeMask : public QObject
{
    Q_OBJECT

public:
    explicit TestTimeMask(TestSandbox&) {}

private Q_SLOTS:
    void parsesFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("number"); // -999 for a failure
        QTest::newRow("digits") << "07" << 7;
        QTest::newRow("blanks dropped") << " 1 2 " << 12;
        QTest::newRow("plus") << "+5" << 5;
        QTest::newRow("minus") << "-5" << -5;
        QTest::newRow("empty") << "" << -999;
        QTest::newRow("blanks only") << "  " << -999;
        QTest::newRow("sign only") << "+" << -999;
        QTest::newRow("letter") << "1a" << -999;
        QTest::newRow("sign not first") << "1-" << -999;
        // An Arabic-Indic three is a digit to Unicode; the parser takes ASCII digits alone.
        QTest::newRow("non-ASCII digit") << QString::fromUtf8("\u0663") << -999;
        QTest::newRow("huge saturates") << "99999999999" << INT_MAX;
    }
    void parsesFields()
    {
        QFETCH(QString, field);
        QFETCH(int, number);
        const std::optional<int> parsed = ParseField(field);
        QCOMPARE(parsed.value_or(-999), number);
    }

    void writesText_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("text");
        QTest::newRow("time of day") << kTime << 1899 << 1 << 2 << 5 << "01:02:05";
        QTest::newRow("last second") << kTime << 1899 << 23 << 59 << 59 << "23:59:59";
        // Hour 24 is not carried into the next day: the value is invalid, and its fields show
        // their lowest numbers.
        QTest::newRow("invalid hour shows lowest") << kTime << 1899 << 24 << 0 << 0 << "00:00:00";
        QTest::newRow("negative seconds invalid") << kTime << 1899 << 0 << 0 << -5 << "00:00:00";
        // The bad hour spoils the date as well: day 0, month 1 and year 1900 are the lowest
        // numbers of their fields.
        QTest::newRow("date of an invalid value") << kDate << 2024 << 25 << 0 << 0 << "00.01.1900";
        // This value is valid; its year alone is raised to 1900, the day and month stay.
        QTest::newRow("date, year raised to range") << kDate << 1899 << 0 << 0 << 0 << "30.12.1900";
        // The run's length sets the width: sss writes 7 as 007, a single m writes 4 as 4.
        QTest::newRow("longer run pads") << "sss|m" << 1899 << 0 << 4 << 7 << "007|4";
    }
    void writesText()
    {
        QFETCH(QString, mask);
        QFETCH(int, year);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, second);
        QFETCH(QString, text);
        QCOMPARE(TimeMask(mask).textOf(makeDateTime({year, 12, 30, hour, minute, second})), text);
    }

    void readsText_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("seconds");
        QTest::newRow("plain") << kTime << "01:02:05" << true << 3725;
        // 74 is limited to 59 and the text stays valid: 43200 + 3540 + 56 = 46796 s.
        QTest::newRow("minutes clamped") << kTime << "12:74:56" << true << 12 * 3600 + 59 * 60 + 56;
        QTest::newRow("hours clamped") << kTime << "92:00:00" << true << 23 * 3600;
        QTest::newRow("blank in a field") << kTime << "1 :00:00" << true << 3600;
        // -1 is read as a signed number and raised to 0, leaving the 9 s.
        QTest::newRow("signed field clamped") << kTime << "-1:00:09" << true << 9;
        // Text that does not fit the mask gives 0 s, not the time of kNow.
        QTest::newRow("wrong literal") << kTime << "12-34-56" << false << 0;
        QTest::newRow("text too short") << kTime << "12:3" << false << 0;
        QTest::newRow("letter in a field") << kTime << "1x:00:00" << false << 0;
        QTest::newRow("text beyond the mask ignored") << kTime << "00:01:00xyz" << true << 60;
        QTest::newRow("real date") << kDate << "29.02.2024" << true << 9 * 3600 + 30 * 60;
        // Seconds are read without asking whether the day exists: valid is false, yet the time of
        // kNow comes back.
        QTest::newRow("no such date") << kDate << "31.02.2024" << false << 9 * 3600 + 30 * 60;
        QTest::newRow("day 0 read as 1") << kDate << "00.05.2024" << true << 9 * 3600 + 30 * 60;
        QTest::newRow("seconds without calendar check") << "DD.MM.YYYY hh:mm:ss"
                                                        << "31.02.2024 01:00:00" << false << 3600;
    }
    void readsText()
    {
        QFETCH(QString, mask);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, seconds);
        const TimeMask m(mask);
        QCOMPARE(m.valueOf(text, kNow).valid, valid);
        QCOMPARE(m.secondsOf(text, kNow), seconds);
    }

    void takesMissingPartsFromNow()
    {
        // The mask has no date, so 17 May 2024 comes from kNow, while the hour is the text's 1 and
        // not 9.
        const DateTimeValue v = TimeMask(kTime).valueOf(QStringLiteral("01:02:03"), kNow);
        QCOMPARE(v.parts.year, 2024);
        QCOMPARE(v.parts.month, 5);
        QCOMPARE(v.parts.day, 17);
        QCOMPARE(v.parts.hour, 1);
    }

    void steps_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("result"); // "-" when nothing changes
        // Caret 7 is in the seconds; 59 + 1 wraps to 0 with no carry into the minutes.
        QTest::newRow("seconds wrap up, minutes stay")
            << kTime << "00:00:59" << 7 << 1 << "00:00:00";
        QTest::newRow("hours wrap down") << kTime << "00:00:00" << 0 << -1 << "23:00:00";
        QTest::newRow("hours wrap up") << kTime << "23:59:59" << 1 << 1 << "00:59:59";
        QTest::newRow("minutes wrap, hours stay") << kTime << "05:59:00" << 4 << 1 << "05:00:00";
        QTest::newRow("minutes wrap down") << kTime << "05:00:00" << 3 << -1 << "05:59:00";
        // Caret 2 stands before the colon, so the step goes to the hours that end there: 12
        // becomes 13.
        QTest::newRow("on a colon: field before") << kTime << "12:34:56" << 2 << 1 << "13:34:56";
        QTest::newRow("second colon") << kTime << "12:34:56" << 5 << -1 << "12:33:56";
        QTest::newRow("at the end: seconds") << kTime << "12:34:56" << 8 << 1 << "12:34:57";
        QTest::newRow("unreadable text") << kTime << "12-34-56" << 0 << 1 << "-";
        // Days do not wrap as the time fields do: a step to 32 January is refused and the text
        // stays.
        QTest::newRow("day beyond month") << kDate << "31.01.2024" << 0 << 1 << "-";
        QTest::newRow("no 29 February") << kDate << "28.02.2023" << 1 << 1 << "-";
        QTest::newRow("day up") << kDate << "28.02.2024" << 1 << 1 << "29.02.2024";
        QTest::newRow("month does not wrap") << kDate << "01.12.2024" << 3 << 1 << "-";
        QTest::newRow("year up") << kDate << "01.01.2024" << 6 << 1 << "01.01.2025";
        // Caret 3 is on the second colon with another colon before it, so no field ends there.
        QTest::newRow("between literals: no field") << "hh::mm"
                                                    << "01::02" << 3 << 1 << "-";
    }
    void steps()
    {
        QFETCH(QString, mask);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, delta);
        QFETCH(QString, result);
        const TimeMask m(mask);
        QCOMPARE(shown(m, m.stepped(text, caret, delta, kNow)), result);
    }

    void stepsOnlyWithinTheMask()
    {
        const TimeMask m(kTime);
        QVERIFY(m.stepsAt(0));
        // The mask is 8 long, and caret 8, after its last character, still counts.
        QVERIFY(m.stepsAt(8));
        QVERIFY(!m.stepsAt(9));
    }

    void typesDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("digit");
        QTest::addColumn<QString>("result"); // "-" when nothing changes
        QTest::newRow("overwrites") << "12:34:56" << 0 << "0"
                                    << "02:34:56";
        // The 7 replaces the 3, giving 12:74:56, and the minutes are then limited to 59.
        QTest::newRow("minutes clamped") << "12:34:56" << 3 << "7"
                                         << "12:59:56";
        QTest::newRow("hours clamped") << "12:34:56" << 0 << "9"
                                       << "23:34:56";
        // 29 is limited to 23, so the text looks unchanged, yet this is a result. The next row
        // gives none, because the typed digit equals the one already there.
        QTest::newRow("clamp gives the same text") << "23:34:56" << 1 << "9"
                                                   << "23:34:56";
        QTest::newRow("same digit") << "12:34:56" << 0 << "1"
                                    << "-";
        QTest::newRow("on a colon") << "12:34:56" << 2 << "5"
                                    << "-";
        QTest::newRow("at the end") << "12:34:56" << 8 << "5"
                                    << "-";
    }
    void typesDigits()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, digit);
        QFETCH(QString, result);
        const TimeMask m(kTime);
        QCOMPARE(shown(m, m.typedDigit(text, caret, digit[0], kNow)), result);
    }

    void movesTheCaret()
    {
        const TimeMask m(kTime);
        // After a digit the caret skips the colon: from 1 it goes to 3, from 4 to 6. On a colon it
        // moves past the digit that follows no further than 3, and 8, the text's length, is the
        // end.
        const QList<QPair<int, int>> typing{{0, 1}, {1, 3}, {2, 3}, {4, 6}, {6, 7}, {7, 8}, {8, 8}};
        for (const auto& [from, to] : typing)
            QCOMPARE(m.caretAfterTyping(from, 8), to);
        QCOMPARE(caretAfterBackspace(5), 4);
        // Going back does not skip: from 3 the caret lands on the colon at 2, and 0 stays 0.
        QCOMPARE(caretAfterBackspace(3), 2);
        QCOMPARE(caretAfterBackspace(0), 0);
    }
};

REEL_TEST_MAIN(TestTimeMask, QCoreApplication)
#include "tst_TimeMask.moc"
