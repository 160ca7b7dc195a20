// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/CommandLine.h"
#include "tests/support/TestSandbox.h"

#include <QRandomGenerator>
#include <QtTest>

using CommandLine::quoteArgument;
using CommandLine::splitCommandLine;
using Arguments = QList<QByteArray>;

// Holds quoteArgument and splitCommandLine to being exact inverses, on bytes and without any
// files. The first two tables fix each half alone: what quoting adds to harmless text, and how
// splitting reads quotes, backslashes and blanks. The later tests quote arguments, join them with
// blanks or tabs, split the text and expect the same list back, first for chosen awkward cases and
// then for random ones. Each slot with a _data partner runs once per row of that table, fetching
// the columns by name.
class TestCommandLine : public QObject
{
    Q_OBJECT

public:
    explicit TestCommandLine(TestSandbox&) {}

private Q_SLOTS:
    void plainPathIsOnlyWrappedInQuotes_data();
    void plainPathIsOnlyWrappedInQuotes();
    void splitFollowsWindowsRules_data();
    void splitFollowsWindowsRules();
    void awkwardArgumentsSurviveQuoteAndSplit_data();
    void awkwardArgumentsSurviveQuoteAndSplit();
    void randomArgumentsSurviveQuoteAndSplit();
};

void TestCommandLine::plainPathIsOnlyWrappedInQuotes_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("windows path") << QByteArray("C:\\In\\clip.flv");
    QTest::newRow("blanks") << QByteArray("/home/ann/My Videos/clip one.flv");
    // Backslashes matter only in front of a quote, so the single ones and the pair before b.flv
    // must come out undoubled.
    QTest::newRow("inner backslashes") << QByteArray("C:\\Program Files\\a\\\\b.flv");
    QTest::newRow("tab") << QByteArray("/tmp/a\tb.flv");
    QTest::newRow("non-ASCII") << QString::fromUtf8("/tmp/Ölfilm – été/日本.flv").toUtf8();
    // An empty path must become two quotes; unquoted it would vanish from the command and shift
    // every later argument.
    QTest::newRow("empty") << QByteArray();
}

void TestCommandLine::plainPathIsOnlyWrappedInQuotes()
{
    QFETCH(QByteArray, path);
    QCOMPARE(quoteArgument(path), '"' + path + '"');
}

void TestCommandLine::splitFollowsWindowsRules_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Arguments>("arguments");
    QTest::newRow("quotes group") << QByteArray("\"a b c\" d e") << Arguments{"a b c", "d", "e"};
    // The text is "ab\"c" "\\" d. The backslash before the inner quote makes it literal, while the
    // pair before the closing quote is one backslash and leaves that quote to close.
    QTest::newRow("escaped quote, lone backslash")
        << QByteArray("\"ab\\\"c\" \"\\\\\" d") << Arguments{"ab\"c", "\\", "d"};
    QTest::newRow("backslashes without quote stay")
        << QByteArray("a\\\\\\b d\"e f\"g h") << Arguments{"a\\\\\\b", "de fg", "h"};
    // Three backslashes before a quote give one backslash and a literal quote. No quoted part
    // opens, so the blanks after b still separate.
    QTest::newRow("odd run before quote")
        << QByteArray("a\\\\\\\"b c d") << Arguments{"a\\\"b", "c", "d"};
    // Four backslashes before a quote give two, and the quote then opens a part in which the blank
    // belongs to the argument.
    QTest::newRow("even run before quote")
        << QByteArray("a\\\\\\\\\"b c\" d e") << Arguments{"a\\\\b c", "d", "e"};
    // The doubled quote yields one quote and the quoted part stays open; had it closed, the quote
    // after b would open a new one and swallow the blank and c.
    QTest::newRow("doubled quote inside quotes")
        << QByteArray("\"a\"\"b\" c") << Arguments{"a\"b", "c"};
    // A run of blanks and tabs counts as one separator, and leading or trailing ones make no empty
    // arguments.
    QTest::newRow("blanks and tabs separate")
        << QByteArray(" \t a \t\t b  ") << Arguments{"a", "b"};
    QTest::newRow("empty quoted argument") << QByteArray("a \"\" b") << Arguments{"a", "", "b"};
    QTest::newRow("trailing backslashes") << QByteArray("a\\\\ b\\") << Arguments{"a\\\\", "b\\"};
    QTest::newRow("nothing") << QByteArray() << Arguments{};
}

void TestCommandLine::splitFollowsWindowsRules()
{
    QFETCH(QByteArray, text);
    QFETCH(Arguments, arguments);
    QCOMPARE(splitCommandLine(text), arguments);
}

void TestCommandLine::awkwardArgumentsSurviveQuoteAndSplit_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::newRow("blanks") << QByteArray("/home/ann/My Videos/clip one.flv");
    QTest::newRow("quote inside") << QByteArray("/tmp/say \"cheese\".flv");
    QTest::newRow("quote only") << QByteArray("\"");
    QTest::newRow("quote first and last") << QByteArray("\"a b\"");
    QTest::newRow("two quotes") << QByteArray("a\"\"b");
    QTest::newRow("trailing backslash") << QByteArray("C:\\Out\\");
    // Quoting has to double this run to six, or the last backslash would turn the closing quote
    // into a literal one.
    QTest::newRow("trailing backslashes") << QByteArray("C:\\Out\\\\\\");
    QTest::newRow("backslash before quote") << QByteArray("a\\\"b");
    QTest::newRow("backslashes before quote") << QByteArray("a\\\\\\\"b\\");
    QTest::newRow("tabs") << QByteArray("\ta\t b\t");
    QTest::newRow("blank only") << QByteArray(" ");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("non-ASCII") << QString::fromUtf8("/tmp/\"Ölfilm\" été\\日本\\").toUtf8();
}

void TestCommandLine::awkwardArgumentsSurviveQuoteAndSplit()
{
    QFETCH(QByteArray, argument);
    // Its blank and final backslash make the neighbour a trap: if its closing quote were read as
    // literal, it would run on into the argument beside it.
    const QByteArray neighbour = "/tmp/x y\\";
    for (const QByteArray& separator : {QByteArray(" "), QByteArray("\t"), QByteArray(" \t ")}) {
        const QByteArray text = quoteArgument(neighbour) + separator + quoteArgument(argument) +
                                separator + quoteArgument(neighbour);
        QCOMPARE(splitCommandLine(text), (Arguments{neighbour, argument, neighbour}));
    }
}

void TestCommandLine::randomArgumentsSurviveQuoteAndSplit()
{
    // Runs of the characters the rules care about, mixed with plain and multi-byte ones.
    const QByteArray alphabet = QByteArray("ab \t\"\\\\\"") + QString::fromUtf8("é").toUtf8();
    // A fixed seed gives the same arguments on each run, so a failing round can be repeated.
    QRandomGenerator random(20261215);
    for (int round = 0; round < 2000; ++round) {
        Arguments arguments;
        QByteArray text;
        // The upper bound is exclusive: one to four arguments here, and zero to eight bytes in
        // each below, so empty arguments occur too.
        const int count = random.bounded(1, 5);
        for (int a = 0; a < count; ++a) {
            QByteArray argument;
            const int length = random.bounded(0, 9);
            // Single bytes are drawn, so the two bytes of é can appear apart or swapped; quoting
            // and splitting must not depend on valid UTF-8.
            for (int i = 0; i < length; ++i)
                argument += alphabet.at(random.bounded(int(alphabet.size())));
            arguments.append(argument);
            text += (a ? " " : "") + quoteArgument(argument);
        }
        QCOMPARE(splitCommandLine(text), arguments);
    }
}

REEL_TEST_MAIN(TestCommandLine, QCoreApplication)
#include "tst_CommandLine.moc"
