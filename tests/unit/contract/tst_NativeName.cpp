// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/NativeName.h"
#include "contract/NativePath.h"
#include "tests/support/TestSandbox.h"

#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

// Names as the file system's bytes: text and back without loss, shown with the bytes that are
// no UTF-8 escaped.
class TestNativeName : public QObject
{
    Q_OBJECT

public:
    explicit TestNativeName(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    static bool roundTrips(const QByteArray& bytes)
    {
        return NativeName::toBytes(NativeName::toText(bytes)) == bytes;
    }

private Q_SLOTS:
    // Starts at 0x80 because a lower byte is plain ASCII, valid by itself. Second runs from 0, so
    // a NUL inside a name must survive as well.
    void everyByteAloneAndInPairsComesBack()
    {
        for (int first = 0x80; first <= 0xFF; ++first) {
            const QByteArray alone(1, char(first));
            const QString text = NativeName::toText(alone);
            QCOMPARE(text, QString(QChar(char16_t(0xDC00 + first))));
            QCOMPARE(NativeName::toBytes(text), alone);
            QCOMPARE(NativeName::shown(text), QStringLiteral("\\x%1").arg(first, 2, 16));
            for (int second = 0; second <= 0xFF; ++second) {
                // The pair is placed between ASCII letters, then swapped before a complete
                // two-byte letter, then before two continuation bytes. The last lets a pair grow
                // into a longer sequence: 0xF0 0x9F followed by 0x80 0x80 is one valid character,
                // not four stray bytes.
                for (const QByteArray& bytes :
                     {QByteArray("a") + char(first) + char(second) + "z",
                      QByteArray(1, char(second)) + char(first) + "\xc3\xa9",
                      QByteArray(1, char(first)) + char(second) + "\x80\x80"}) {
                    QVERIFY2(roundTrips(bytes), bytes.toHex(' ').constData());
                    // Whatever is valid UTF-8 reads as Qt reads it.
                    if (QUtf8StringView(bytes).isValidUtf8())
                        QCOMPARE(NativeName::toText(bytes), QString::fromUtf8(bytes));
                }
            }
        }
    }

    // The escaped column counts bytes, not broken sequences: a sequence cut after two bytes gives
    // 2.
    void namesReadAndShow_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("escaped");
        QTest::newRow("Latin-1") << QByteArray("caf\xe9.flv") << R"(caf\xe9.flv)" << 1;
        QTest::newRow("0xff alone") << QByteArray("\xff") << R"(\xff)" << 1;
        QTest::newRow("cut sequence mid-name")
            << QByteArray("a\xc3(b.flv") << R"(a\xc3(b.flv)" << 1;
        QTest::newRow("cut at the end") << QByteArray("x\xe2\x82") << R"(x\xe2\x82)" << 2;
        // A lenient decoder would turn these two bytes into "/", and a name would gain a path
        // separator.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << R"(\xc0\xaf)" << 2;
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xb3\xa9") << R"(\xed\xb3\xa9)" << 3;
        QTest::newRow("past U+10FFFF")
            << QByteArray("\xf4\x90\x80\x80") << R"(\xf4\x90\x80\x80)" << 4;
        QTest::newRow("valid and not") << QByteArray("\xc3\xa9\xe9") << "\u00e9\\xe9" << 1;
        // The "e" is written \x65 because a plain e after \x9f would be read as another hex digit
        // of that escape.
        QTest::newRow("UTF-8 untouched") << QByteArray("Stra\xc3\x9f\x65 \xf0\x9f\x8e\xac.flv")
                                         << "Stra\u00dfe \U0001F3AC.flv" << 0;
        QTest::newRow("line break kept") << QByteArray("a\nb\xe9") << "a\nb\\xe9" << 1;
    }
    void namesReadAndShow()
    {
        QFETCH(QByteArray, bytes);
        const QString text = NativeName::toText(bytes);
        QCOMPARE(NativeName::toBytes(text), bytes);
        QTEST(NativeName::shown(text), "shown");
        QTEST(int(std::count_if(text.begin(), text.end(),
                                [](QChar c) {
                                    return c.isLowSurrogate() && !c.isHighSurrogate() &&
                                           (c.unicode() & 0xFF80) == 0xDC80;
                                })),
              "escaped");
        // What is shown is Unicode: it survives UTF-8 (JSON, logs) unchanged.
        const QString shown = NativeName::shown(text);
        QVERIFY(QUtf8StringView(shown.toUtf8()).isValidUtf8());
        // A lone surrogate left in the shown text would be replaced on the way to UTF-8 and could
        // not come back equal.
        QCOMPARE(QString::fromUtf8(shown.toUtf8()), shown);
    }

    // A surrogate that stands for no byte (none of ours makes one) is U+FFFD, as Qt has it.
    void aStraySurrogateIsAReplacement()
    {
        const QString stray = QStringLiteral("a") + QChar(char16_t(0xD800)) + QStringLiteral("b") +
                              QChar(char16_t(0xDC41));
        // The literal is split so that the letter b is not taken as a hex digit of \xbd.
        QCOMPARE(NativeName::toBytes(stray), QByteArray("a\xef\xbf\xbd"
                                                        "b\xef\xbf\xbd"));
        QCOMPARE(NativeName::shown(stray), QStringLiteral("a\uFFFDb\uFFFD"));
    }

    // The file system is asked with the name's own bytes.
    void pathsAreAskedByTheirBytes()
    {
        const QByteArray folder = QFile::encodeName(m_sandbox.root()) + "/caf\xe9 dir";
        // A folder left by an earlier run is accepted, since nothing here removes it.
        QVERIFY(::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST);
        const QByteArray file = folder + "/\xff.flv";
        // Made with system calls on raw bytes, so the name on disk does not depend on the
        // conversion being tested.
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        const QString text = NativeName::toText(file);
        QVERIFY(NativePath::isPlainFile(text));
        QVERIFY(!NativePath::isFolder(text));
        QVERIFY(NativePath::isFolder(NativeName::toText(folder)));
        // This name differs from the real one in a single invalid byte; if both bytes became the
        // same replacement character, the two could not be told apart.
        QVERIFY(!NativePath::exists(NativeName::toText(folder + "/\xfe.flv")));
        QCOMPARE(NativePath::canonical(NativeName::toText(folder + "/./../caf\xe9 dir/\xff.flv")),
                 NativePath::canonical(text));
        // The working folder belongs to the whole process and is not restored; the relative path
        // below resolves against it.
        QVERIFY(::chdir(folder.constData()) == 0);
        QCOMPARE(NativePath::currentFolder(), NativePath::canonical(NativeName::toText(folder)));
        // No folder "sub" is made, so "sub/.." has to be folded in the text rather than looked up
        // on disk.
        QCOMPARE(NativePath::absolute(NativeName::toText("sub/../\xff.flv")),
                 NativePath::canonical(text));
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestNativeName, QCoreApplication)
#include "tst_NativeName.moc"
