// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/CStringEntry.h"
#include "contract/EngineProtocol.h"
#include "tests/support/TestSandbox.h"

#include <QCoreApplication>
#include <QtTest>

using EngineProtocol::Message;

// Checks the texts that pass between the programs: single message lines, the buffer that cuts a
// byte stream into lines, and the two-letter encoding of a command. The tests work in memory and
// share no state. Where there are two directions, such as parsing and formatting or Encode and
// Decode, one is run against the other, so a change to one side alone shows up here.
class TestProtocol : public QObject
{
    Q_OBJECT
public:
    // The sandbox is left unnamed because no test in this class touches a file.
    explicit TestProtocol(TestSandbox&) {}

private Q_SLOTS:
    // Refused rows carry 0 for code and value only to fill the columns; the test does not fetch
    // them.
    void parsesOnlyWellFormedLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("value");
        QTest::newRow("progress") << QByteArray("1224 7002 42") << true << 7002 << 42;
        QTest::newRow("negative end") << QByteArray("1224 7003 -1") << true << 7003 << -1;
        QTest::newRow("stop") << QByteArray("1224 7001 0") << true << 7001 << 0;
        QTest::newRow("other code") << QByteArray("1225 7002 1") << false << 0 << 0;
        QTest::newRow("two fields") << QByteArray("1224 7002") << false << 0 << 0;
        QTest::newRow("four fields") << QByteArray("1224 7002 1 2") << false << 0 << 0;
        QTest::newRow("not a number") << QByteArray("1224 7002 x") << false << 0 << 0;
        // 2147483648 is one more than the largest int, so the line is refused instead of wrapping
        // to a negative number.
        QTest::newRow("past int") << QByteArray("1224 7002 2147483648") << false << 0 << 0;
        QTest::newRow("empty") << QByteArray() << false << 0 << 0;
        QTest::newRow("answer") << QByteArray("ok") << false << 0 << 0;
    }
    void parsesOnlyWellFormedLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, valid);
        const std::optional<Message> message = EngineProtocol::parseMessage(line);
        QCOMPARE(message.has_value(), valid);
        // An empty optional must not be dereferenced, so the fields are compared only for valid
        // rows. Formatting the message gives the line back plus the LF that parseMessage() takes
        // no part of.
        if (valid) {
            QFETCH(int, code);
            QFETCH(int, value);
            QCOMPARE(*message, (Message{code, value}));
            QCOMPARE(EngineProtocol::formatMessage(*message), line + '\n');
        }
    }

    // Every split of the stream into two reads gives the same lines, in order.
    void lineBufferIsIndependentOfSplits()
    {
        // Holds a CRLF end, an LF end, an empty line and an unended tail. The empty line is kept
        // as a line of its own; the tail stays in pending().
        const QByteArray stream("1224 7002 1\r\n1224 7002 2\n\n1224 7003 0\npartial");
        const QList<QByteArray> expected{"1224 7002 1", "1224 7002 2", "", "1224 7003 0"};
        // Includes both ends, so one of the two reads may be empty, and one cut falls between CR
        // and LF.
        for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
            LineBuffer buffer;
            QList<QByteArray> lines = buffer.feed(stream.left(cut));
            lines += buffer.feed(stream.mid(cut));
            QCOMPARE(lines, expected);
            QCOMPARE(buffer.pending(), QByteArray("partial"));
        }
        LineBuffer bytewise;
        QList<QByteArray> lines;
        for (char c : stream)
            lines += bytewise.feed(QByteArray(1, c));
        QCOMPARE(lines, expected);
    }

    void lineBufferDropsOverlongLinesWhole()
    {
        // With a limit of 8, eight characters pass. The ninth marks the line as too long, and the
        // rest of it is dropped up to its LF: "tail" still belongs to that line, and "next" is the
        // first one given out again.
        LineBuffer buffer(8);
        QCOMPARE(buffer.feed("12345678\n"), QList<QByteArray>{"12345678"});
        QCOMPARE(buffer.feed("123456789"), QList<QByteArray>{});
        QCOMPARE(buffer.feed(QByteArray(10000, 'x')), QList<QByteArray>{});
        // The dropped bytes are not held back, so a line without an end cannot make the buffer
        // grow.
        QVERIFY(buffer.pending().isEmpty());
        QCOMPARE(buffer.feed("tail\nnext\n"), (QList<QByteArray>{"next"}));
    }

    // The letter step maps 0 to AA, 25 to AZ, 26 to BA, 200 to HS and 255 to JV; the key
    // is added first, position by position, starting again on every call.
    void encodeAddsTheKeyAndWritesTwoLetters()
    {
        const auto k = CStringEntry::kKey;
        QByteArray text;
        const unsigned char values[] = {0, 25, 26, 200, 255};
        // Takes the key off beforehand, so that Encode() adding it lands on the chosen value
        // modulo 256. Adding 256 keeps the difference from going below zero; the fifth value uses
        // k[0] again.
        for (int i = 0; i < 5; ++i)
            text += char((values[i] - k[i % 4] + 256) % 256);
        CStringEntry entry;
        QCOMPARE(entry.Encode(text), QByteArray("AAAZBAHSJV"));
        // A second call on the same object must give the same letters, which fails if the key
        // position is carried over.
        QCOMPARE(entry.Encode(text), QByteArray("AAAZBAHSJV"));
        QCOMPARE(entry.Encode({}), QByteArray());
    }

    void encodeIsReversible()
    {
        // Every byte value once, including zero, so nothing in the encoding may stop at a NUL.
        QByteArray all;
        for (int v = 0; v < 256; ++v)
            all += char(v);
        const QByteArray command("\"C:/work/mp22.dll\" -i \"clip.flv\" \t-y -f image2 \"1.bmp\"");
        for (const QByteArray& text : {all, command, QByteArray("x")}) {
            const QByteArray encoded = CStringEntry().Encode(text);
            QCOMPARE(encoded.size(), text.size() * 2);
            for (qsizetype i = 0; i < encoded.size(); i += 2) {
                // The first letter is the value divided by 26, at most 255 / 26 = 9 or J; the
                // second is the remainder, 0 to 25 or A to Z.
                QVERIFY(encoded[i] >= 'A' && encoded[i] <= 'J');
                QVERIFY(encoded[i + 1] >= 'A' && encoded[i + 1] <= 'Z');
            }
            QByteArray decoded;
            QVERIFY(CStringEntry::Decode(encoded, &decoded));
            QCOMPARE(decoded, text);
        }
    }

    void decodeRefusesWhatEncodeCannotWrite_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("odd length") << QByteArray("AAA");
        QTest::newRow("first letter past J") << QByteArray("KA");
        // J is 9 and W is 22, so 9 * 26 + 22 = 256, one past a byte. JV, at 255, is the last valid
        // pair.
        QTest::newRow("value past 255") << QByteArray("JW");
        QTest::newRow("lower case") << QByteArray("aa");
    }
    void decodeRefusesWhatEncodeCannotWrite()
    {
        QFETCH(QByteArray, encoded);
        // Filled beforehand to show that a failed Decode() leaves the caller's array as it was.
        QByteArray text("unchanged");
        QVERIFY(!CStringEntry::Decode(encoded, &text));
        QCOMPARE(text, QByteArray("unchanged"));
    }
};

REEL_TEST_MAIN(TestProtocol, QCoreApplication)
#include "tst_Protocol.moc"
