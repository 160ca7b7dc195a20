// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/WorkCopy.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/TestSandbox.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// The stored encoder image and its work copy.
class TestEncoderImage : public QObject
{
    Q_OBJECT

public:
    explicit TestEncoderImage(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    TestSandbox& m_sandbox;

    // The file's identity: a file written anew is another file.
    static ino_t inode(const QString& path)
    {
        struct stat st {
        };
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }

    QString stored() const { return m_sandbox.programFolder() + QStringLiteral("mp22.dll"); }
    QString work() const { return m_sandbox.documentsFolder() + QStringLiteral("mp22.dll"); }

private Q_SLOTS:
    void cleanup()
    {
        QFile::remove(stored());
        QFile::remove(work());
    }

    void workCopy_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("shorter than the scrambled head") << 10239;
        QTest::newRow("exactly the head") << 10240;
        QTest::newRow("one byte past the head") << 10241;
        QTest::newRow("longer") << 50000;
    }

    // Whatever the size, the work copy is the original encoder, byte for byte.
    void workCopy()
    {
        QFETCH(int, size);
        const QByteArray original = randomBytes(size);
        const QByteArray image = scrambled(original);
        if (size > 0)
            QVERIFY(image != original);
        // Only the head is scrambled; the rest is stored as it is.
        QCOMPARE(image.mid(10240), original.mid(10240));
        writeFile(stored(), image);
        QVERIFY(WorkCopy::prepare(stored(), work()));
        QCOMPARE(readFile(work()), original);
    }

    void workCopyRunsForTheOwnerOnly()
    {
        writeFile(stored(), scrambled(randomBytes(100)));
        QVERIFY(WorkCopy::prepare(stored(), work()));
        const QFile::Permissions p = QFile::permissions(work());
        QVERIFY(p.testFlag(QFile::ExeOwner));
        QVERIFY(p.testFlag(QFile::ReadOwner));
        QVERIFY(!(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                       QFile::WriteOther | QFile::ExeOther)));
    }

    void staleWorkCopyIsReplaced()
    {
        writeFile(work(), QByteArray(20000, 'x'));
        const QByteArray original = randomBytes(300);
        writeFile(stored(), scrambled(original));
        QVERIFY(WorkCopy::prepare(stored(), work()));
        QCOMPARE(readFile(work()), original);
    }

    void missingStoredImageLeavesNoWorkCopy()
    {
        writeFile(work(), QByteArray("stale"));
        QVERIFY(!WorkCopy::prepare(stored(), work()));
        QVERIFY(!QFile::exists(work()));
    }

    void unwritableWorkFolderLeavesNoWorkCopy()
    {
        writeFile(stored(), scrambled(randomBytes(100)));
        const QString inMissingFolder = m_sandbox.root() + QStringLiteral("/gone/mp22.dll");
        QVERIFY(!WorkCopy::prepare(stored(), inMissingFolder));
        QVERIFY(!QFile::exists(inMissingFolder));
    }

    // Before each engine launch: a work copy that holds the encoder stays as it is; one that
    // is gone, changed, not runnable or a link is written anew from the stored image.
    void ensureKeepsOrRestoresTheWorkCopy_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("rewritten");
        QTest::newRow("intact") << "intact" << false;
        QTest::newRow("missing") << "missing" << true;
        QTest::newRow("changed") << "changed" << true;
        QTest::newRow("one byte short") << "short" << true;
        QTest::newRow("not runnable") << "not runnable" << true;
        QTest::newRow("a link to the encoder") << "link" << true;
    }
    void ensureKeepsOrRestoresTheWorkCopy()
    {
        QFETCH(QString, state);
        QFETCH(bool, rewritten);
        const QByteArray original = randomBytes(20000);
        writeFile(stored(), scrambled(original));
        QVERIFY(WorkCopy::prepare(stored(), work()));
        if (state == "missing") {
            QVERIFY(QFile::remove(work()));
        } else if (state == "changed") {
            QByteArray changed = original;
            changed[15000] = char(changed[15000] ^ 1);
            writeFile(work(), changed);
        } else if (state == "short") {
            writeFile(work(), original.chopped(1));
        } else if (state == "not runnable") {
            QVERIFY(QFile::setPermissions(work(), QFile::ReadOwner | QFile::WriteOwner));
        } else if (state == "link") {
            const QString elsewhere = m_sandbox.root() + QStringLiteral("/elsewhere");
            QFile::remove(elsewhere);
            QVERIFY(QFile::rename(work(), elsewhere));
            QVERIFY(QFile::link(elsewhere, work()));
        }
        // A second name keeps the old file alive, so a new file cannot take its number.
        const QByteArray witness = QFile::encodeName(m_sandbox.root() + QStringLiteral("/witness"));
        ::unlink(witness.constData());
        // Where there is no work copy, there is nothing to keep alive.
        [[maybe_unused]] const int linked =
            ::link(QFile::encodeName(work()).constData(), witness.constData());
        const ino_t before = inode(work());
        QVERIFY(WorkCopy::ensure(stored(), work()));
        QCOMPARE(readFile(work()), original);
        const QFileInfo now(work());
        QVERIFY(!now.isSymLink());
        QVERIFY(now.isExecutable());
        QCOMPARE(inode(work()) != before, rewritten);
    }

    // Without a stored image nothing can be compared or restored: a work copy stays, and
    // none is none.
    void ensureWithoutStoredImage()
    {
        writeFile(work(), QByteArray("whatever is there"));
        QVERIFY(WorkCopy::ensure(stored(), work()));
        QCOMPARE(readFile(work()), QByteArray("whatever is there"));
        QVERIFY(QFile::remove(work()));
        QVERIFY(!WorkCopy::ensure(stored(), work()));
        QVERIFY(!QFile::exists(work()));
    }

    // The image the build put beside the programs restores the system's encoder.
    void builtImageIsTheEncoder()
    {
        const QString built = qEnvironmentVariable("REEL_BIN_DIR") + QStringLiteral("/mp22.dll");
        QVERIFY2(QFile::exists(built), qPrintable(built));
        QVERIFY(WorkCopy::prepare(built, work()));
        const QByteArray encoder = readFile(QStringLiteral(REEL_FFMPEG_PATH));
        QVERIFY(encoder.size() > 10240);
        QVERIFY(readFile(built) != encoder);
        QCOMPARE(readFile(work()), encoder);
    }
};

REEL_TEST_MAIN(TestEncoderImage, QCoreApplication)
#include "tst_EncoderImage.moc"
