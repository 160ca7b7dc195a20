// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/batch/BatchHarness.h"
#include "tests/e2e/engine/EngineHarness.h"
#include "tests/support/ByteArguments.h"
#include "tests/support/TestSandbox.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace BatchHarness;
using namespace EngineHarness;

namespace
{

// Names as the file system holds them, none of them UTF-8 but the first, and how they are
// shown.
struct Name {
    QByteArray bytes;
    QByteArray shown;
};
// Just the bytes that break UTF-8 are escaped: in "a\xc3(b", 0xc3 needs a continuation byte and
// '(' is not one, so 0xc3 alone becomes text. The line break in the last name is valid UTF-8 and
// stays as it is. The names carry no extension; the test adds it.
const QList<Name> kNames{
    {"good", "good"},
    {"caf\xe9", "caf\\xe9"},
    {"\xff", "\\xff"},
    {"a\xc3(b", "a\\xc3(b"},
    {"two\nlines\xe9", "two\nlines\\xe9"},
};

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Uses POSIX calls because QFile takes its name as a QString, which cannot carry a byte such as
// 0xff through and back. A short write counts as a failure.
bool writeFile(const QByteArray& path, const QByteArray& contents)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written =
        ::write(fd, contents.constData(), size_t(contents.size())) == ssize_t(contents.size());
    ::close(fd);
    return written;
}

bool isNonEmptyFile(const QByteArray& path)
{
    struct stat st {
    };
    // lstat() does not follow links, so a symbolic link in an output's place does not pass for a
    // file.
    return ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

} // namespace

// reelpress-batch with names that are not UTF-8 (a Latin-1 archive, stray bytes): found in a
// folder, below it and on the command line, converted to outputs named from the same bytes,
// and shown with those bytes escaped; a path longer than the system allows is a failed file.
class TestBatchByteNames : public QObject
{
    Q_OBJECT

public:
    explicit TestBatchByteNames(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    QByteArray path(const char* name) const { return native(m_sandbox.root()) + '/' + name; }

    // A new folder for each case: Qt could not empty one that holds such names.
    static QByteArray fresh(const QByteArray& folder)
    {
        // The row's tag in hex gives each row its own folder without spaces or odd characters:
        // "folder" becomes 666f6c646572. mkdir() fails on an existing folder, so a result that is
        // not empty is a new, empty folder, and an empty one means failure.
        const QByteArray named = folder + QByteArray(QTest::currentDataTag()).toHex();
        return ::mkdir(named.constData(), 0700) == 0 ? named : QByteArray();
    }

    static Run batch(const QList<QByteArray>& arguments)
    {
        QProcess process;
        startWithByteArguments(process, native(program()), arguments);
        // A run that outlives the three minutes comes back with exit code -1, so the callers' exit
        // code checks fail.
        return finish(process, 180000);
    }

    // Each JSON line, checked to be UTF-8, by its source as the line has it.
    static QHash<QByteArray, QJsonObject> resultsBySource(const QByteArray& out)
    {
        QHash<QByteArray, QJsonObject> results;
        for (const QByteArray& line : out.split('\n')) {
            if (line.isEmpty())
                continue;
            // One bad line empties the whole result, so the size checks in the callers fail.
            if (!QUtf8StringView(line).isValidUtf8())
                return {};
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            // The key is the shown form, with escapes as text, not the raw path. A source reported
            // twice would take a single entry and leave the count short.
            results.insert(object.value("source").toString().toUtf8(), object);
        }
        return results;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(makeClip(m_sandbox.root() + "/clip.flv", 1, "160x120"));
        QFile clip(m_sandbox.root() + "/clip.flv");
        QVERIFY(clip.open(QIODevice::ReadOnly));
        // Kept in memory so that each case can write copies under raw names through writeFile() or
        // a descriptor.
        m_clip = clip.readAll();
    }

    void namesConvertAsTheirBytes_data()
    {
        // place is the subfolder of top that holds the sources, and named passes each file instead
        // of top. A row must set place exactly when it sets recursive, because the expected source
        // paths derive the shown subfolder from recursive.
        QTest::addColumn<QByteArray>("place");
        QTest::addColumn<bool>("recursive");
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("keepTree");
        QTest::newRow("folder") << QByteArray() << false << false << false;
        QTest::newRow("-r, in a subfolder not UTF-8")
            << QByteArray("/sub\xe9") << true << false << false;
        QTest::newRow("-r --keep-tree") << QByteArray("/sub\xe9") << true << false << true;
        QTest::newRow("named on the command line") << QByteArray() << false << true << false;
    }
    void namesConvertAsTheirBytes()
    {
        QFETCH(QByteArray, place);
        QFETCH(bool, recursive);
        QFETCH(bool, named);
        QFETCH(bool, keepTree);
        const QByteArray top = fresh(path("names"));
        QVERIFY(!top.isEmpty());
        // With an empty place this folder is top and already exists, so the result of mkdir() is
        // not checked; a real failure shows when the first source is written.
        const QByteArray folder = top + place;
        ::mkdir(folder.constData(), 0700);
        const QByteArray out = fresh(path("names-out"));
        QVERIFY(!out.isEmpty());
        QList<QByteArray> arguments{"--json", "--type", "avi", "-o", out};
        if (recursive)
            arguments << "-r";
        if (keepTree)
            arguments << "--keep-tree";
        for (const Name& name : kNames) {
            QVERIFY(writeFile(folder + '/' + name.bytes + ".flv", m_clip));
            if (named)
                arguments << folder + '/' + name.bytes + ".flv";
        }
        if (!named)
            arguments << top;

        const Run r = batch(arguments);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // The count is written out, so a change in the number of kNames must be made here too.
        QVERIFY2(r.err.contains("5 files: 5 converted, 0 failed"), r.err.constData());
        const QHash<QByteArray, QJsonObject> results = resultsBySource(r.out);
        QCOMPARE(results.size(), kNames.size());
        const QByteArray shownPlace = recursive ? QByteArray("/sub\\xe9") : QByteArray();
        // outFolder holds raw bytes for the file system and shownOut the escaped text for the
        // JSON. With --keep-tree the first ends in /sub and the byte 0xe9, the second in /sub\xe9
        // spelled out; without it both are out, even for sources in the subfolder.
        const QByteArray outFolder = keepTree ? out + place : out;
        const QByteArray shownOut = keepTree ? out + shownPlace : out;
        for (const Name& name : kNames) {
            const QJsonObject result = results.value(top + shownPlace + '/' + name.shown + ".flv");
            QVERIFY2(!result.isEmpty(), name.shown.constData());
            QCOMPARE(result.value("status").toString(), QStringLiteral("converted"));
            QCOMPARE(result.value("output").toString().toUtf8(),
                     shownOut + '/' + name.shown + ".avi");
            // The output's name holds the very bytes of its source's.
            const QByteArray output = outFolder + '/' + name.bytes + ".avi";
            QVERIFY2(isNonEmptyFile(output), output.constData());
            // probe() takes a QString, which cannot name the output, so a hard link gives the same
            // file a plain name. The link of the previous name is removed first, as link() does
            // not replace a file.
            const QString readable = m_sandbox.root() + "/probed.avi";
            QFile::remove(readable);
            QVERIFY(::link(output.constData(), native(readable).constData()) == 0);
            QVERIFY2(qAbs(duration(probe(readable)) - 1.0) < 0.3, name.shown.constData());
            // The terminal's lines show the name, its odd bytes escaped.
            const QByteArray shownOnTerminal =
                name.bytes.contains('\n') ? QByteArray("lines\\xe9.flv") : name.shown + ".flv";
            // For the name with a line break only the part after the break is looked for, so how
            // the terminal shows the break itself is left open.
            QVERIFY2(r.err.contains(shownOnTerminal), r.err.constData());
        }
        QVERIFY(QUtf8StringView(r.err).isValidUtf8());
    }

    // Deeper than PATH_MAX, the file is found and failed with its reason, and counted.
    void aPathTooLongIsAFailedFile()
    {
        const QByteArray top = fresh(path("deep"));
        QVERIFY(!top.isEmpty());
        QVERIFY(writeFile(top + "/good.flv", m_clip));
        // No single call accepts a path this long, so the tree is built step by step, each folder
        // made and opened relative to the descriptor of its parent.
        int folder = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(folder >= 0);
        // 200 bytes stay below the usual limit of 255 for one name, so only the length of the
        // whole path is exceeded.
        const QByteArray part(200, 'd');
        QByteArray deep = top;
        // Each step adds 201 bytes with the slash. With a PATH_MAX of 4096 and a top of 60 bytes,
        // 20 steps give 4080 and the 21st ends the loop at 4281.
        while (deep.size() < PATH_MAX) {
            QVERIFY(::mkdirat(folder, part.constData(), 0700) == 0);
            const int next = ::openat(folder, part.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(folder);
            // The parent is closed only after its child is open, and folder takes the new
            // descriptor before the check, so one descriptor is held from step to step.
            folder = next;
            QVERIFY(folder >= 0);
            deep += '/' + part;
        }
        const int file = ::openat(folder, "x\xe9.flv", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ::close(folder);
        QVERIFY(file >= 0);
        QCOMPARE(::write(file, m_clip.constData(), size_t(m_clip.size())), ssize_t(m_clip.size()));
        ::close(file);

        const QByteArray out = fresh(path("deep-out"));
        QVERIFY(!out.isEmpty());
        const Run r = batch({"--json", "-r", "-o", out, top});
        // One failed file is enough for exit code 1, although the other was converted.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("2 files: 1 converted, 1 failed"), r.err.constData());
        QVERIFY2(r.err.contains("the path is longer than the system allows"), r.err.constData());
        const QHash<QByteArray, QJsonObject> results = resultsBySource(r.out);
        QCOMPARE(results.size(), 2);
        QCOMPARE(results.value(top + "/good.flv").value("status").toString(),
                 QStringLiteral("converted"));
        // The folders are plain ASCII, so only the file's own name is escaped in the key, and the
        // overlong path must be reported in full.
        const QJsonObject lost = results.value(deep + "/x\\xe9.flv");
        QCOMPARE(lost.value("status").toString(), QStringLiteral("failed"));
        QCOMPARE(lost.value("reason").toString(),
                 QStringLiteral("the path is longer than the system allows"));
    }

private:
    TestSandbox& m_sandbox;
    // The bytes of the one-second clip, filled by initTestCase() before the cases run.
    QByteArray m_clip;
};

REEL_TEST_MAIN(TestBatchByteNames, QCoreApplication)
#include "tst_BatchByteNames.moc"
