#include "contract/EncoderImage.h"
#include "contract/WorkCopy.h"
#include "tests/support/TestSandbox.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

// The build's image tool, run as the build runs it.
class TestEncoderImageTool : public QObject
{
    Q_OBJECT

public:
    explicit TestEncoderImageTool(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    TestSandbox& m_sandbox;

    static QByteArray randomBytes(int size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator gen(size);
        for (char& b : bytes)
            b = char(gen.bounded(256));
        return bytes;
    }

    static QByteArray scrambled(QByteArray bytes)
    {
        EncoderImage::scramble(reinterpret_cast<unsigned char*>(bytes.data()),
                               std::size_t(bytes.size()));
        return bytes;
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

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
