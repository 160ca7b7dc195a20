// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/WorkCopy.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

// The build's image tool, run as the build runs it.
class TestEncoderImageTool : public QObject
{
    Q_OBJECT

public:
    explicit TestEncoderImageTool(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    TestSandbox& m_sandbox;

    QString stored() const { return m_sandbox.programFolder() + QStringLiteral("mp22.dll"); }
    QString work() const { return m_sandbox.documentsFolder() + QStringLiteral("mp22.dll"); }

private Q_SLOTS:
    void cleanup()
    {
        QFile::remove(stored());
        QFile::remove(work());
    }

    // The build tool stores what start-up restores.
    void buildToolRoundTrip()
    {
        const QByteArray original = randomBytes(12345);
        const QString input = m_sandbox.root() + QStringLiteral("/encoder");
        writeFile(input, original);
        QProcess tool;
        tool.start(QStringLiteral(REEL_IMAGE_TOOL), {input, stored()});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(readFile(stored()), scrambled(original));
        QVERIFY(WorkCopy::prepare(stored(), work()));
        QCOMPARE(readFile(work()), original);
    }

    // The installed package makes the image again over the one a window may be reading: the
    // reader keeps the whole old image, the new one appears whole under the name, readable
    // by every user, and nothing else is left in the folder.
    void toolReplacesTheImageWhole()
    {
        const QString input = m_sandbox.root() + QStringLiteral("/encoder");
        const QByteArray old = randomBytes(20000);
        writeFile(input, old);
        QProcess tool;
        tool.start(QStringLiteral(REEL_IMAGE_TOOL), {input, stored()});
        QVERIFY(tool.waitForFinished(30000));
        QFile reading(stored());
        QVERIFY(reading.open(QIODevice::ReadOnly));
        const QStringList before = QDir(m_sandbox.programFolder()).entryList(QDir::Files);

        const QByteArray updated = randomBytes(30000);
        writeFile(input, updated);
        tool.start(QStringLiteral(REEL_IMAGE_TOOL), {input, stored()});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(reading.readAll(), scrambled(old));
        QCOMPARE(readFile(stored()), scrambled(updated));
        QCOMPARE(QFileInfo(stored()).permissions() & 0x7777,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                     QFile::ReadGroup | QFile::ReadOther);
        QCOMPARE(QDir(m_sandbox.programFolder()).entryList(QDir::Files), before);
    }

    void buildToolRefusesMissingInput()
    {
        QProcess tool;
        tool.start(QStringLiteral(REEL_IMAGE_TOOL),
                   {m_sandbox.root() + QStringLiteral("/none"), stored()});
        QVERIFY(tool.waitForFinished(30000));
        QVERIFY(tool.exitCode() != 0);
        QVERIFY(!QFile::exists(stored()));
    }
};

REEL_TEST_MAIN(TestEncoderImageTool, QCoreApplication)
#include "tst_EncoderImageTool.moc"
