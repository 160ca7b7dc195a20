// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/CStringEntry.h"
#include "contract/EngineProtocol.h"
#include "contract/HandOff.h"
#include "tests/support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

Q_DECLARE_METATYPE(HandOff::Status)

// The hand-off file between the window and the engine: private to its user, read in one go,
// and taken away by the engine as it reads it.
class TestHandOff : public QObject
{
    Q_OBJECT

public:
    explicit TestHandOff(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    QString handOff() const { return m_sandbox.root() + QStringLiteral("/kodexx.ini"); }

    static mode_t modeOf(const QString& path)
    {
        struct stat st {
        };
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

private Q_SLOTS:
    void cleanup()
    {
        QFile::remove(handOff());
        QDir(handOff()).removeRecursively();
    }

    // Written owner-only, a more open old file included; read back as written; taken once.
    void writtenPrivateReadBackTakenOnce()
    {
        QFile old(handOff());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("; the user's note\n[Command]\nW=7\n");
        old.close();
        QCOMPARE(::chmod(QFile::encodeName(handOff()).constData(), 0666), 0);

        const QByteArray command = "\"/w/mp22.dll\" -y -i \"/v/a b.flv\" \"/o/a b.mp4\"";
        QVERIFY(HandOff::write(handOff(), 4242, CStringEntry(), command, true));
        QCOMPARE(modeOf(handOff()), mode_t(0600));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QVERIFY(old.readAll().startsWith("; the user's note\n"));
        old.close();

        const HandOff read = HandOff::read(handOff());
        QCOMPARE(read.status, HandOff::Status::Read);
        QCOMPARE(read.window, 4242);
        QCOMPARE(read.command, command);
        QVERIFY(read.probe);
        QVERIFY(QFile::exists(handOff()));

        QCOMPARE(HandOff::take(handOff()).command, command);
        QVERIFY(!QFile::exists(handOff()));
        QCOMPARE(HandOff::take(handOff()).status, HandOff::Status::Missing);
    }

    // What stands where the file should be is not written through, and the write says so.
    void writeRefuses_data()
    {
        QTest::addColumn<bool>("link"); // else a folder
        QTest::newRow("a link") << true;
        QTest::newRow("a folder") << false;
    }

    void writeRefuses()
    {
        QFETCH(bool, link);
        const QString target = m_sandbox.root() + QStringLiteral("/target");
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("kept");
        file.close();
        if (link)
            QVERIFY(QFile::link(target, handOff()));
        else
            QVERIFY(QDir().mkpath(handOff()));
        QVERIFY(!HandOff::write(handOff(), 1, CStringEntry(), "\"e\" -i a b", false));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));
    }

    // A file of any mode but the window's owner-only one, or a command past the cap, is not
    // taken as a job.
    void readRefuses_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("commandBytes");
        QTest::addColumn<HandOff::Status>("status");
        const int atCap = int(EngineProtocol::kMaxEncodedCommand / 2);
        QTest::newRow("group may write") << 0620 << 10 << HandOff::Status::Untrusted;
        QTest::newRow("others may write") << 0602 << 10 << HandOff::Status::Untrusted;
        QTest::newRow("others may read") << 0644 << 10 << HandOff::Status::Untrusted;
        QTest::newRow("owner may run") << 0700 << 10 << HandOff::Status::Untrusted;
        QTest::newRow("owner may only read") << 0400 << 10 << HandOff::Status::Untrusted;
        QTest::newRow("command at the cap") << 0600 << atCap << HandOff::Status::Read;
        QTest::newRow("command past the cap") << 0600 << atCap + 1 << HandOff::Status::Garbled;
    }

    void readRefuses()
    {
        QFETCH(int, mode);
        QFETCH(int, commandBytes);
        QFETCH(HandOff::Status, status);
        QVERIFY(HandOff::write(handOff(), 1, CStringEntry(), QByteArray(commandBytes, 'x'), false));
        QCOMPARE(::chmod(QFile::encodeName(handOff()).constData(), mode_t(mode)), 0);
        const HandOff read = HandOff::take(handOff());
        QCOMPARE(read.status, status);
        if (status == HandOff::Status::Read)
            QCOMPARE(read.command.size(), commandBytes);
        else
            QVERIFY(!read.problem.isEmpty());
        // Only a file of the user's own is taken away.
        QCOMPARE(QFile::exists(handOff()), status == HandOff::Status::Untrusted);
    }

    // A file past its size cap is no job, but the window it names still hears why.
    void aFilePastItsCapStillNamesItsWindow()
    {
        QVERIFY(HandOff::write(handOff(), 57, CStringEntry(), "\"e\" -i a b", false));
        QFile file(handOff());
        QVERIFY(file.open(QIODevice::Append));
        const QByteArray line = "pad=" + QByteArray(1000, 'p') + "\r\n";
        for (qsizetype written = 0; written < EngineProtocol::kMaxEncodedCommand + 8192;
             written += line.size())
            file.write(line);
        file.close();
        const HandOff read = HandOff::take(handOff());
        QCOMPARE(read.status, HandOff::Status::Garbled);
        QCOMPARE(read.window, 57);
        QVERIFY2(read.problem.contains(QLatin1String("too long")), qPrintable(read.problem));
    }

    // A word cut short by a NUL would name another file; a raw value with a NUL or a line break
    // is no value the window writes. A line break inside a decoded path is a name like any.
    void nulsAndLineBreaks_data()
    {
        QTest::addColumn<QByteArray>("contents"); // empty: written the window's way
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<HandOff::Status>("status");
        QTest::newRow("NUL in the command")
            << QByteArray() << QByteArray("\"/d/evil.sh\0/../mp22.dll\" -i a b", 32)
            << HandOff::Status::Garbled;
        QTest::newRow("line break in a name")
            << QByteArray() << QByteArray("\"/d/mp22.dll\" -i \"/v/a\nb.flv\" c")
            << HandOff::Status::Read;
        QTest::newRow("NUL in a raw value")
            << "[Command]\nW=1\nC=" + CStringEntry().Encode("e -i a b") + QByteArray("\nM=0\0\n", 6)
            << QByteArray() << HandOff::Status::Garbled;
        QTest::newRow("carriage return in a raw value")
            << QByteArray("[Command]\nW=1\nC=" + CStringEntry().Encode("e -i a b") + "\rX\nM=0\n")
            << QByteArray() << HandOff::Status::Garbled;
    }

    void nulsAndLineBreaks()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QByteArray, command);
        QFETCH(HandOff::Status, status);
        if (contents.isEmpty()) {
            QVERIFY(HandOff::write(handOff(), 1, CStringEntry(), command, false));
        } else {
            QFile file(handOff());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(contents);
            file.close();
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        const HandOff read = HandOff::take(handOff());
        QCOMPARE(read.status, status);
        if (status == HandOff::Status::Read)
            QCOMPARE(read.command, command);
        else
            QVERIFY(read.problem.contains("NUL"));
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestHandOff, QCoreApplication)
#include "tst_HandOff.moc"
