// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/ShellQuote.h"
#include "tests/support/TestSandbox.h"

#include <QProcess>
#include <QtTest>

// Printed commands quote their words so that the shell gives them back whole.
class TestShellQuoting : public QObject
{
    Q_OBJECT

public:
    explicit TestShellQuoting(TestSandbox&) {}

private Q_SLOTS:
    // What the shell makes of a quoted command line is the words themselves.
    void quotedWordsComeBackWholeFromTheShell_data()
    {
        // Each row gives a word and the exact quoted form expected. An empty second column leaves
        // that form open, and only the round trip through the shell is checked.
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain path") << "/in/clip-1_a.flv"
                                    << "/in/clip-1_a.flv";
        QTest::newRow("blank") << "/in/my clip.flv"
                               << "'/in/my clip.flv'";
        // A single quote cannot stand inside single quotes, so the quoting closes, adds an escaped
        // quote and opens again: 'it'\''s.flv'.
        QTest::newRow("single quote") << "it's.flv"
                                      << "'it'\\''s.flv'";
        QTest::newRow("shell characters") << "$HOME;`ls`|*?\"\\&(x)"
                                          << "";
        QTest::newRow("filter") << "scale=trunc(iw/2)*2:trunc(ih/2)*2"
                                << "";
        QTest::newRow("tilde first") << "~x"
                                     << "'~x'";
        // As the first word of a command, A=b would set a variable instead of naming a program.
        QTest::newRow("assignment first") << "A=b"
                                          << "'A=b'";
        QTest::newRow("line break") << "a\nb"
                                    << "";
        QTest::newRow("non-ASCII") << QStringLiteral("/in/caf\u00e9 \u6620\u753b.flv") << "";
        // Without the pair of quotes an empty word would vanish from the command line.
        QTest::newRow("empty") << ""
                               << "''";
    }
    void quotedWordsComeBackWholeFromTheShell()
    {
        QFETCH(QString, word);
        QFETCH(QString, quoted);
        if (!quoted.isEmpty())
            QCOMPARE(shellQuoted(word), quoted);
        QProcess shell;
        // The word is passed twice, and printf reuses its format for each argument, so "a b" must
        // come back as "a b|a b|". A word that the shell split would show up as extra bars.
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("printf '%s|' ") + shellCommandLine({word, word})});
        QVERIFY(shell.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), word + '|' + word + '|');
    }
};

REEL_TEST_MAIN(TestShellQuoting, QCoreApplication)
#include "tst_ShellQuoting.moc"
