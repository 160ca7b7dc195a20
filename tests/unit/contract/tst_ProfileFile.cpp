// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/ProfileFile.h"
#include "tests/support/TestSandbox.h"

#include <QFile>
#include <QTest>

// The settings file: what each write leaves in the file, and what each read gives.
class TestProfileFile : public QObject
{
    Q_OBJECT

public:
    // The sandbox is kept by reference, so it has to outlive the test object.
    explicit TestProfileFile(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    TestSandbox& m_sandbox;
    // Set by init() before the helpers below use it; Qt Test calls init() before each test
    // function and again for each data row.
    QString m_path;

    // Null and empty content mean different things here: QByteArray() leaves no file at all, while
    // QByteArray("") is not null and makes a file of zero bytes.
    void setFile(const QByteArray& content)
    {
        // The result is ignored because there may be nothing to remove. Removing first means a row
        // does not inherit the file of the row before it.
        QFile::remove(m_path);
        if (content.isNull())
            return;
        // The local QFile closes when the helper returns, so the bytes are on disk before
        // ProfileFile opens the same path.
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // Reads without the Text flag, so CR and LF reach the comparison untouched. A file that cannot
    // be opened gives a null array, which QByteArray's comparison treats as equal to an empty one.
    QByteArray file() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    // No separator is added here, so the sandbox's programFolder() has to end in one.
    void init() { m_path = m_sandbox.programFolder() + QStringLiteral("option.ini"); }

    // The column "written" is the expected return value of writeText(). The column "after" is
    // compared for refused writes too, where it repeats "before".
    void write_data()
    {
        QTest::addColumn<QByteArray>("before"); // null: no file
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QByteArray>("after");

        // The null "before" makes setFile() leave no file, so writeText() has to create it. The
        // header comes first, with no blank line above it, and lines end in LF.
        QTest::newRow("no file: created") << QByteArray() << "Status"
                                          << "Width"
                                          << "625" << true << QByteArray("[Status]\nWidth=625\n");
        // Zero bytes but an existing file, unlike the row above; the result has the same form.
        QTest::newRow("empty file") << QByteArray("") << "Options"
                                    << "Directory"
                                    << "/out" << true << QByteArray("[Options]\nDirectory=/out\n");
        // Asking for Status and width finds [status] and WIDTH. Only the value changes from 1 to
        // 9, so the spelling in the file wins over the caller's.
        QTest::newRow("replaced in place, names in any case, stored spelling kept")
            << QByteArray("[status]\nWIDTH=1\nHeight=2\n") << "Status"
            << "width"
            << "9" << true << QByteArray("[status]\nWIDTH=9\nHeight=2\n");
        // Height=5 goes straight after Width=1, so the blank line still parts the two sections.
        QTest::newRow("missing key at the end of its section, before the blank line")
            << QByteArray("[Status]\nWidth=1\n\n[Options]\nDirectory=/x\n") << "Status"
            << "Height"
            << "5" << true
            << QByteArray("[Status]\nWidth=1\nHeight=5\n\n[Options]\nDirectory=/x\n");
        // The new header follows the last line directly, and the comment at the top stays where it
        // was.
        QTest::newRow("missing section at the end of the file")
            << QByteArray("; made by hand\n[Status]\nWidth=1\n") << "Options"
            << "Directory"
            << "/out" << true
            << QByteArray("; made by hand\n[Status]\nWidth=1\n[Options]\nDirectory=/out\n");
        // The search for a key is bound to its section: Width=3 under [Other] stays, and a new
        // [Status] section takes the 4.
        QTest::newRow("the same key in another section is not it")
            << QByteArray("[Other]\nWidth=3\n") << "Status"
            << "Width"
            << "4" << true << QByteArray("[Other]\nWidth=3\n[Status]\nWidth=4\n");
        // The old last line must be ended before a key is added, or the two would run together as
        // Width=1Height=2.
        QTest::newRow("last line without a line end")
            << QByteArray("[Status]\nWidth=1") << "Status"
            << "Height"
            << "2" << true << QByteArray("[Status]\nWidth=1\nHeight=2\n");
        // An added line takes the line end the file already uses; a bare LF here would leave the
        // file with mixed ends.
        QTest::newRow("CRLF file stays CRLF")
            << QByteArray("[Status]\r\nWidth=1\r\n") << "Status"
            << "Height"
            << "2" << true << QByteArray("[Status]\r\nWidth=1\r\nHeight=2\r\n");
        // Only the line "w0 = 7" changes, and it loses the blanks around its equals sign. The
        // indented note, the line with no equals sign, the tab before [Other] and the w0=3 below
        // it must all survive.
        QTest::newRow("every other line byte for byte")
            << QByteArray("garbage before any section\n[Status]\n  ; note  \nw0 = 7\n"
                          "unknown=x\nno equals sign\n\n\t[Other] \nw0=3\n")
            << "Status"
            << "w0"
            << "250" << true
            << QByteArray("garbage before any section\n[Status]\n  ; note  \nw0=250\n"
                          "unknown=x\nno equals sign\n\n\t[Other] \nw0=3\n");
        // Writing does not trim. The blanks are in the file, though readText() trims blanks around
        // a value when it reads one back.
        QTest::newRow("value verbatim, blanks and all")
            << QByteArray("[Options]\nDirectory=/a\n") << "Options"
            << "Directory"
            << " /my videos/ " << true << QByteArray("[Options]\nDirectory= /my videos/ \n");
        // The key stays with nothing after the equals sign, which readText() tells apart from a
        // missing key.
        QTest::newRow("empty value") << QByteArray("[Options]\nDirectory=/a\n") << "Options"
                                     << "Directory"
                                     << "" << true << QByteArray("[Options]\nDirectory=\n");
        // Written as it stands, this value would end its own line and add a [Status] section with
        // a Width key. The write returns false and the file keeps its bytes.
        QTest::newRow("line break in the value is refused")
            << QByteArray("[Options]\nDirectory=/a\n") << "Options"
            << "Directory"
            << "/x\n[Status]\nWidth=1" << false << QByteArray("[Options]\nDirectory=/a\n");
        // Keys are held to the same rule as values, and a lone CR counts as a line break just as
        // LF does.
        QTest::newRow("line break in the key is refused")
            << QByteArray("[Options]\n") << "Options"
            << "a\rb"
            << "1" << false << QByteArray("[Options]\n");
    }

    // Checks the return value and then the whole file, so a change to a line that should have been
    // left alone fails the row as well.
    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, written);
        QFETCH(QByteArray, after);
        setFile(before);
        QCOMPARE(ProfileFile::writeText(m_path, section, key, value), written);
        QCOMPARE(file(), after);
    }

    // writeText() creates a missing file but not the folders above it: it reports failure and
    // leaves nothing at the path.
    void writeIntoMissingFolderFails()
    {
        const QString path = m_sandbox.root() + QStringLiteral("/no/such/folder/option.ini");
        QVERIFY(!ProfileFile::writeText(path, QStringLiteral("Status"), QStringLiteral("Width"),
                                        QStringLiteral("1")));
        QVERIFY(!QFile::exists(path));
    }

    // Several keys in one write leave the file as one write per key in that order would; a
    // line break in any of them refuses the whole write.
    void severalKeysInOneWrite_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("no file") << QByteArray();
        // Mixes several cases: the section is spelled [command], M is there to be replaced, W and
        // C are missing, and the W=9 under [Other] must not be taken for the wanted key. Lines end
        // in CRLF.
        QTest::newRow("keys there and missing, other sections")
            << QByteArray("; hand-off\r\n[command]\r\nM=1\r\nX=keep\r\n[Other]\r\nW=9\r\n");
        // W sits on the unended last line, so it is replaced there while C and M still have to be
        // added after it.
        QTest::newRow("last line without a line end") << QByteArray("[Command]\nW=1");
    }

    void severalKeysInOneWrite()
    {
        QFETCH(QByteArray, before);
        // The order counts, because missing keys are added in turn: with no file the result is
        // [Command], W=42, C=ABCD, M=0.
        const QList<QPair<QString, QString>> entries{{"W", "42"}, {"C", "ABCD"}, {"M", "0"}};
        setFile(before);
        for (const auto& [key, value] : entries)
            QVERIFY(ProfileFile::writeText(m_path, "Command", key, value));
        // The expected bytes come from writeText() itself, so they must be read before setFile()
        // puts the starting state back.
        const QByteArray keyByKey = file();
        setFile(before);
        QVERIFY(ProfileFile::writeTexts(m_path, "Command", entries));
        QCOMPARE(file(), keyByKey);

        // The good entry W comes before the bad one on purpose: had writeTexts() stored entries as
        // it went, W=1 would show up in the file.
        setFile(before);
        QVERIFY(!ProfileFile::writeTexts(m_path, "Command", {{"W", "1"}, {"C", "A\nM=1"}}));
        QCOMPARE(file(), before.isNull() ? QByteArray() : before);
    }

    // The file made by the window's first closing, written key by key.
    void firstClosingOrder()
    {
        setFile(QByteArray());
        const QStringList status{"Width", "Height", "w0", "w1", "w2", "w3", "w4"};
        // The length of the key's name serves as its value, which gives Width=5, Height=6 and 2
        // for each of w0 to w4.
        for (const QString& key : status)
            QVERIFY(ProfileFile::writeText(m_path, "Status", key, QString::number(key.size())));
        QVERIFY(ProfileFile::writeText(m_path, "Options", "Directory", "/out"));
        QCOMPARE(file(), QByteArray("[Status]\nWidth=5\nHeight=6\nw0=2\nw1=2\nw2=2\nw3=2\nw4=2\n"
                                    "[Options]\nDirectory=/out\n"));
    }

    // Rows that expect "default" are those where nothing is found; readText() below passes that
    // word as the fallback.
    void readText_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // One text serves several rows. It has a stray line before the first section, blanks
        // around a key and its value, a quoted value, an empty one, and Width only under [Status].
        const QByteArray ini("junk\n[Options]\n  directory  =  /my videos  \nQuoted=\"a b\"\n"
                             "Empty=\n[Status]\nWidth=700\n");
        QTest::newRow("found, names in any case, blanks trimmed") << ini << "OPTIONS"
                                                                  << "Directory"
                                                                  << "/my videos";
        QTest::newRow("quotes removed") << ini << "Options"
                                        << "quoted"
                                        << "a b";
        // The fallback is for a key that is not there. A key with nothing after its equals sign
        // gives an empty string.
        QTest::newRow("empty value is no default") << ini << "Options"
                                                   << "Empty"
                                                   << "";
        QTest::newRow("missing key") << ini << "Options"
                                     << "Homepage"
                                     << "default";
        QTest::newRow("missing section") << ini << "Nothing"
                                         << "Width"
                                         << "default";
        QTest::newRow("key of another section") << ini << "Options"
                                                << "Width"
                                                << "default";
        QTest::newRow("no file") << QByteArray() << "Options"
                                 << "Directory"
                                 << "default";
        // A value of 300 characters comes back cut to its first 259, not refused and not replaced
        // by the default.
        QTest::newRow("at most 259 characters")
            << QByteArray("[Options]\nDirectory=" + QByteArray(300, 'x') + "\n") << "Options"
            << "Directory" << QString(259, QLatin1Char('x'));
    }

    void readText()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        setFile(content);
        QCOMPARE(ProfileFile::readText(m_path, section, key, QStringLiteral("default")), expected);
    }

    // Each value is placed as it stands after "w0=", so its blanks and signs reach the parser. An
    // expected 99 means the default was used.
    void readInt_data()
    {
        QTest::addColumn<QByteArray>("value"); // null: no such key
        QTest::addColumn<int>("expected");

        QTest::newRow("number") << QByteArray("700") << 700;
        QTest::newRow("blanks around") << QByteArray("  42  ") << 42;
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("negative") << QByteArray("-5") << -5;
        QTest::newRow("plus sign") << QByteArray("+7") << 7;
        // Reading stops at the first character that is no digit, so 300px gives 300, while "wide"
        // has no leading digits and gives the default.
        QTest::newRow("digits then text") << QByteArray("300px") << 300;
        QTest::newRow("text reads as the default") << QByteArray("wide") << 99;
        QTest::newRow("sign alone reads as the default") << QByteArray("-") << 99;
        QTest::newRow("empty reads as the default") << QByteArray("") << 99;
        // The value is held at the largest int instead of wrapping round or giving the default.
        QTest::newRow("too large stops at the int range")
            << QByteArray("99999999999") << 2147483647;
        // Written as a subtraction because 2147483648 does not fit an int, so the literal
        // -2147483648 would have a wider type.
        QTest::newRow("too small stops at the int range")
            << QByteArray("-99999999999") << int(-2147483647 - 1);
        QTest::newRow("missing key") << QByteArray() << 99;
    }

    void readInt()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        // A null value leaves w0 out but keeps the section, so that row tests a missing key and
        // not a missing file. Section and key are asked for in another case than the file has.
        setFile(value.isNull() ? QByteArray("[Status]\nOther=1\n")
                               : QByteArray("[Status]\nw0=" + value + "\n"));
        QCOMPARE(ProfileFile::readInt(m_path, QStringLiteral("status"), QStringLiteral("W0"), 99),
                 expected);
    }

    // The path names a folder, which cannot be read as a settings file; the caller gets its own
    // default of 625 back.
    void readFromFolderGivesDefault()
    {
        QCOMPARE(ProfileFile::readInt(m_sandbox.root(), "Status", "Width", 625), 625);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so moc's output has to be included after it.
REEL_TEST_MAIN(TestProfileFile, QCoreApplication)
#include "tst_ProfileFile.moc"
