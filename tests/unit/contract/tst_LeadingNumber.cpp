// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/LeadingNumber.h"
#include "tests/support/TestSandbox.h"

#include <QtTest>
#include <limits>

// One reading of numbers for every cell, setting and edit that holds one.
class TestLeadingNumber : public QObject
{
    Q_OBJECT

public:
    explicit TestLeadingNumber(TestSandbox&) {}

private Q_SLOTS:
    // Value is what leadingNumber must give, which is 0 when there is no number. hasDigits is what
    // leadingDigits must report, so the two readings are checked on the same text.
    void readsLikeAtoi_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasDigits");
        QTest::addColumn<int>("value");
        QTest::newRow("digits") << "1024" << true << 1024;
        QTest::newRow("stops at non-digit") << "42abc7" << true << 42;
        QTest::newRow("trailing text") << "320 px" << true << 320;
        QTest::newRow("leading white space") << " \t\n\v\f\r12" << true << 12;
        QTest::newRow("plus") << "+7" << true << 7;
        QTest::newRow("minus") << "  -30" << true << -30;
        // "0" and "-" both have the value 0; hasDigits alone tells a real zero from no number.
        QTest::newRow("zero") << "0" << true << 0;
        QTest::newRow("sign alone") << "-" << false << 0;
        QTest::newRow("two signs") << "+-3" << false << 0;
        QTest::newRow("blank between sign and digits") << "- 3" << false << 0;
        QTest::newRow("no digit") << "x1" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("largest") << "2147483647" << true << std::numeric_limits<int>::max();
        // The magnitude 2147483648 is one more than an int can hold, so negating a value gathered
        // as a positive int would overflow here.
        QTest::newRow("smallest") << "-2147483648" << true << std::numeric_limits<int>::min();
        // Out of range still counts as having digits: the result stops at the nearest int limit
        // instead of wrapping.
        QTest::newRow("too large") << "99999999999" << true << std::numeric_limits<int>::max();
        QTest::newRow("too small") << "-99999999999" << true << std::numeric_limits<int>::min();
    }
    void readsLikeAtoi()
    {
        QFETCH(QString, text);
        QFETCH(bool, hasDigits);
        QFETCH(int, value);
        QCOMPARE(leadingNumber(text), value);
        QCOMPARE(leadingDigits(text).has_value(), hasDigits);
        // An empty optional must not be dereferenced, so the value is compared only where digits
        // are expected.
        if (hasDigits)
            QCOMPARE(*leadingDigits(text), value);
    }
};

REEL_TEST_MAIN(TestLeadingNumber, QCoreApplication)
#include "tst_LeadingNumber.moc"
