// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/OutputPlan.h"
#include "batch/SourceFiles.h"
#include "tests/support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// Which files a batch takes and what its outputs are called.
class TestBatchFiles : public QObject
{
    Q_OBJECT

public:
    explicit TestBatchFiles(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    QString path(const QString& relative) const
    {
        return m_sandbox.root() + QStringLiteral("/media/") + relative;
    }
    void touch(const QString& relative) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* name : {"b.flv", "a.FLV", "notes.txt", "sub/c.flv", "sub/deeper/d.flv"})
            touch(QString::fromLatin1(name));
    }

    void foldersGiveTheirFlvFilesInNameOrder()
    {
        const SourceFiles flat = gatherSourceFiles({path("")}, false);
        QCOMPARE(flat.files, QStringList({path("a.FLV"), path("b.flv")}));
        const SourceFiles deep = gatherSourceFiles({path("")}, true);
        QCOMPARE(deep.files, QStringList({path("a.FLV"), path("b.flv"), path("sub/c.flv"),
                                          path("sub/deeper/d.flv")}));
        QVERIFY(deep.missing.isEmpty());
    }

    void aFileCountsOnceAndMissingPathsAreKept()
    {
        QDir::setCurrent(path("sub"));
        const SourceFiles sources =
            gatherSourceFiles({QStringLiteral("c.flv"), path("notes.txt"), path("sub"),
                               path("sub/../b.flv"), path("b.flv"), QStringLiteral("gone.flv")},
                              false);
        // A file named directly is taken whatever its extension; paths become absolute.
        QCOMPARE(sources.files, QStringList({path("sub/c.flv"), path("notes.txt"), path("b.flv")}));
        QCOMPARE(sources.missing, QStringList{QStringLiteral("gone.flv")});
    }

    // No output takes a source's name or another output's, even across folders.
    void outputsNeverNameASourceOrEachOther()
    {
        const QString out = m_sandbox.root() + QStringLiteral("/out/");
        const QStringList sources{QStringLiteral("/a/clip.flv"), QStringLiteral("/b/clip.flv"),
                                  out + QStringLiteral("clip.avi"),
                                  QStringLiteral("/a/other.x.flv")};
        QCOMPARE(plannedOutputs(sources, out, 0, 0),
                 QStringList({out + "clip (2).avi", out + "clip (3).avi", out + "clip (4).avi",
                              out + "other.x.avi"}));
        QCOMPARE(plannedOutputs({QStringLiteral("/a/clip.flv")}, out, 5, 2),
                 QStringList{out + "clip.3g2"});
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestBatchFiles, QCoreApplication)
#include "tst_BatchFiles.moc"
