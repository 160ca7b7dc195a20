/*
 * Runs the program's own conversion end to end on clips that ffmpeg generates, then inspects the
 * MP4 results with ffprobe. Setup copies the built engine and encoder image into the sandbox, or
 * skips the test if either is missing. The test then adds the clips, waits for probing, starts the
 * batch and waits for it to end before it reads any output.
 */
#include "tests/widgets/run/RunWindow.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTreeWidget>
#include <QtTest>

namespace
{

constexpr int kProbeWaitMs = 60000;
constexpr int kBatchWaitMs = 180000;

// Returns an empty string on success, so comparing the result with QString() prints ffmpeg's own
// error text when encoding goes wrong.
QString makeFlv(const QString& path, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc=size=320x240:rate=25", "-f", "lavfi", "-i", "sine", "-t",
                            QString::number(seconds), "-c:v", "flv", "-c:a", "libmp3lame", path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return ffmpeg.readAllStandardError();
    return {};
}

// "<codec_type>,<codec_type>...|<duration>" of a media file.
QString probeMedia(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type:format=duration",
                              "-of", "csv=p=0", path});
    if (!ffprobe.waitForFinished(30000))
        return {};
    // ffprobe prints one item per line; simplified() joins them with single spaces, giving for
    // example "video audio 2.04", with the duration last.
    return QString::fromUtf8(ffprobe.readAllStandardOutput()).simplified();
}

} // namespace

// One batch of two small FLV files through the real engine and encoder.
class TestRealBatch : public QObject
{
    Q_OBJECT
public:
    explicit TestRealBatch(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    void initTestCase()
    {
        const QString bin = QString::fromLocal8Bit(qgetenv("REEL_BIN_DIR")) + "/";
        // A skip in initTestCase() skips the whole class, so no test runs without both files.
        if (!QFile::exists(bin + "kodex") || !QFile::exists(bin + "mp22.dll"))
            QSKIP("kodex and mp22.dll are not built in this build folder");
        // The program folder of the test holds its own copies, so its probe bitmaps stay
        // private to it.
        for (const char* name : {"kodex", "mp22.dll"})
            QVERIFY(QFile::copy(bin + QLatin1String(name),
                                m_sandbox.programFolder() + QLatin1String(name)));
    }

    void batchOfTwoFlvFiles()
    {
        const QString media = m_sandbox.root() + "/";
        QCOMPARE(makeFlv(media + "one.flv", 2), QString());
        QCOMPARE(makeFlv(media + "two.flv", 3), QString());

        RunWindow w(m_sandbox, "real");
        w.shell.onStart = nullptr;
        w.addFiles({media + "one.flv", media + "two.flv"});
        QTRY_VERIFY_WITH_TIMEOUT(w.enabled(1010), kProbeWaitMs);
        QCOMPARE(w.shell.boxes.size(), 0);
        QCOMPARE(w.dlg.m_listFiles->topLevelItemCount(), 2);
        QCOMPARE(w.dlg.m_listFiles->topLevelItem(0)->text(1), QStringLiteral("00:00:02"));
        QCOMPARE(w.dlg.m_listFiles->topLevelItem(1)->text(1), QStringLiteral("00:00:03"));

        // The answer must be queued before the batch starts, because the closing message box asks
        // for it while the wait below is running.
        w.shell.boxAnswers = {QMessageBox::No};
        w.dlg.OnConvert();
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg.m_batch.m_bConverting, kBatchWaitMs);
        QCOMPARE(w.statuses(), (QStringList{"Done", "Done"}));
        QCOMPARE(w.shell.boxes.size(), 1);
        QVERIFY(w.shell.boxes[0].text.startsWith("All files have been converted"));

        const QString out = w.outputFolder() + "/";
        const QString first = probeMedia(out + "one.mp4");
        const QString second = probeMedia(out + "two.mp4");
        qInfo("one.mp4: %s; two.mp4: %s", qPrintable(first), qPrintable(second));
        for (const auto& [streams, seconds] : {std::pair{first, 2.0}, std::pair{second, 3.0}}) {
            QVERIFY2(streams.contains("video") && streams.contains("audio"), qPrintable(streams));
            // The text after the last space is the duration. A failed probe yields an empty string
            // and is already caught by the stream check above.
            const double duration = streams.section(' ', -1).toDouble();
            // Half a second leaves room for padding by the codecs, yet still tells the 2 s clip
            // from the 3 s one.
            QVERIFY2(qAbs(duration - seconds) < 0.5, qPrintable(streams));
        }
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestRealBatch, QApplication)
#include "tst_RealBatch.moc"
