// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/OutputPlan.h"
#include "batch/SourceFiles.h"
#include "contract/NativeName.h"
#include "tests/support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Which files a batch takes and what its outputs are called.
class TestBatchFiles : public QObject
{
    Q_OBJECT

public:
    // Only a reference is kept, so the sandbox must outlive this object; path() asks it for the
    // root on each call.
    explicit TestBatchFiles(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    // An empty argument gives the media folder itself, with a trailing slash.
    QString path(const QString& relative) const
    {
        return m_sandbox.root() + QStringLiteral("/media/") + relative;
    }
    // Makes the parent folders first, since opening a file does not create them. A failed QVERIFY
    // in a helper returns from the helper alone; the caller carries on.
    void touch(const QString& relative) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once, before the other slots. The mix covers an upper-case extension, a file that
        // is no video and two levels of folders.
        for (const char* name : {"b.flv", "a.FLV", "notes.txt", "sub/c.flv", "sub/deeper/d.flv"})
            touch(QString::fromLatin1(name));
    }

    // The slots run in the order they are declared. This one must stay ahead of
    // namesAreBytesAndNothingIsLeftOut, which adds a folder with more videos below media and would
    // change the deep listing.
    void foldersGiveTheirFlvFilesInNameOrder()
    {
        const SourceFiles flat = gatherSourceFiles({path("")}, false);
        QCOMPARE(flat.files, QStringList({path("a.FLV"), path("b.flv")}));
        const SourceFiles deep = gatherSourceFiles({path("")}, true);
        QCOMPARE(deep.files, QStringList({path("a.FLV"), path("b.flv"), path("sub/c.flv"),
                                          path("sub/deeper/d.flv")}));
        QVERIFY(deep.unusable.isEmpty());
        // The flag tells that a folder was passed over, here "sub"; a recursive run enters it and
        // leaves the flag unset.
        QVERIFY(flat.subfoldersLeft);
        QVERIFY(!deep.subfoldersLeft);
    }

    void aFileCountsOnceAndMissingPathsAreKept()
    {
        // Lets the bare "c.flv" stand for sub/c.flv. The current folder belongs to the whole
        // process and stays changed after this test.
        QDir::setCurrent(path("sub"));
        const SourceFiles sources =
            gatherSourceFiles({QStringLiteral("c.flv"), path("notes.txt"), path("sub"),
                               path("sub/../b.flv"), path("b.flv"), QStringLiteral("gone.flv")},
                              false);
        // A file named directly is taken whatever its extension; paths become absolute.
        QCOMPARE(sources.files, QStringList({path("sub/c.flv"), path("notes.txt"), path("b.flv")}));
        // An unusable path is reported as it was typed, not made absolute.
        QCOMPARE(sources.unusable,
                 (QList<UnusablePath>{{QStringLiteral("gone.flv"), "no such file or folder"}}));
    }

    // Names are the file system's bytes: one that is no UTF-8 is found, named and counted
    // like any other; a folder that cannot be read is a failed path, not a silent gap.
    void namesAreBytesAndNothingIsLeftOut()
    {
        const QByteArray top = QFile::encodeName(path("bytes"));
        QVERIFY(::mkdir(top.constData(), 0700) == 0);
        // 0xe9 before a dot and 0xff anywhere are not valid UTF-8. The hidden file and the .txt
        // must be missing from the result.
        for (const QByteArray& name : {QByteArray("/caf\xe9.flv"), QByteArray("/\xff.FLV"),
                                       QByteArray("/.hidden.flv"), QByteArray("/a\xc3(b.txt")})
            QVERIFY(::close(::open((top + name).constData(), O_WRONLY | O_CREAT, 0600)) == 0);
        // Mode 0 keeps an ordinary user from listing the folder. The guard below removes it even
        // when a failed check returns early.
        QVERIFY(::mkdir((top + "/locked\xe9").constData(), 0) == 0);
        const auto cleanup = qScopeGuard([&] { ::rmdir((top + "/locked\xe9").constData()); });

        const SourceFiles found = gatherSourceFiles({NativeName::toText(top)}, true);
        QCOMPARE(found.files, (QStringList{NativeName::toText(top + "/caf\xe9.flv"),
                                           NativeName::toText(top + "/\xff.FLV")}));
        // Root may read a folder whatever its mode, so there would be no failed path to check.
        if (::geteuid() != 0) {
            QCOMPARE(found.unusable.size(), 1);
            QCOMPARE(NativeName::toBytes(found.unusable[0].path), top + "/locked\xe9");
            QCOMPARE(found.unusable[0].reason,
                     QStringLiteral("the folder cannot be read: permission denied"));
        }
        // Named directly, by the same bytes.
        const SourceFiles named = gatherSourceFiles(
            {NativeName::toText(top + "/caf\xe9.flv"), NativeName::toText(top + "/caf\xe8.flv")},
            false);
        QCOMPARE(named.files, QStringList{NativeName::toText(top + "/caf\xe9.flv")});
        // One byte away from a file that exists: the name must neither match it nor lose that byte
        // in the report.
        QCOMPARE(named.unusable.size(), 1);
        QCOMPARE(NativeName::toBytes(named.unusable[0].path), top + "/caf\xe8.flv");
    }

    // No output takes a source's name or another output's, even across folders.
    void outputsNeverNameASourceOrEachOther()
    {
        const QString out = m_sandbox.root() + QStringLiteral("/out/");
        const QStringList sources{QStringLiteral("/a/clip.flv"), QStringLiteral("/b/clip.flv"),
                                  out + QStringLiteral("clip.avi"),
                                  QStringLiteral("/a/other.x.flv")};
        // The third source already holds clip.avi in the output folder, so the clips start at (2),
        // and that source's own output becomes (4). Only the last suffix is replaced: other.x.flv
        // gives other.x.avi.
        QCOMPARE(plannedOutputs(sources, out, 0, 0),
                 QStringList({out + "clip (2).avi", out + "clip (3).avi", out + "clip (4).avi",
                              out + "other.x.avi"}));
        // The suffix depends on the format as well as the type: type 5 with format 2 gives .3g2.
        QCOMPARE(plannedOutputs({QStringLiteral("/a/clip.flv")}, out, 5, 2),
                 QStringList{out + "clip.3g2"});
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestBatchFiles, QCoreApplication)
#include "tst_BatchFiles.moc"
