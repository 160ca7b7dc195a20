// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/SourceMemory.h"
#include "tests/support/TestSandbox.h"

#include <QFile>
#include <QtTest>

using OptionAdaptation::SourceFacts;

namespace
{

// An empty optional never matches. The doubles are compared exactly, so a value such as 4.0 / 3
// has to survive being written to the memory and read back without losing a digit.
bool sameFacts(const std::optional<SourceFacts>& a, const SourceFacts& b)
{
    return a && a->size == b.size && a->frameRate == b.frameRate &&
           a->sampleAspect == b.sampleAspect;
}

} // namespace

class TestEngineSourceMemory : public QObject
{
    Q_OBJECT

public:
    explicit TestEngineSourceMemory(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    void recallsWhatWasRemembered()
    {
        const SourceFacts wide{FrameSize{640, 360}, 59.94, 1};
        const SourceFacts anamorphic{FrameSize{480, 360}, std::nullopt, 4.0 / 3};
        // The memory is a plain byte array: each call takes the old text and returns the new one,
        // so the result must be assigned back or the entry is lost.
        QByteArray memory = SourceMemory::remembered({}, "aa", wide);
        memory = SourceMemory::remembered(memory, "bb", anamorphic);
        QVERIFY(sameFacts(SourceMemory::recall(memory, "aa"), wide));
        QVERIFY(sameFacts(SourceMemory::recall(memory, "bb"), anamorphic));
        QVERIFY(!SourceMemory::recall(memory, "cc"));
        QVERIFY(!SourceMemory::recall(memory, ""));

        // Remembering a source again replaces its line.
        const SourceFacts again{FrameSize{320, 240}, 25.0, 1};
        memory = SourceMemory::remembered(memory, "aa", again);
        QVERIFY(sameFacts(SourceMemory::recall(memory, "aa"), again));
        // One line per source: the new "aa" line took the place of the old one, and "bb" is still
        // there.
        QCOMPARE(memory.count('\n'), 2);
        // Facts without a picture are not worth remembering.
        QCOMPARE(SourceMemory::remembered(memory, "dd", SourceFacts{}), memory);
    }

    void forgetsTheOldestBeyondItsSize()
    {
        const SourceFacts facts{FrameSize{320, 240}, 25.0, 1};
        QByteArray memory;
        // The <= stores one source more than the limit, so exactly one has to go: "0", the oldest,
        // while "1" stays.
        for (int i = 0; i <= SourceMemory::kKeptSources; ++i)
            memory = SourceMemory::remembered(memory, QByteArray::number(i), facts);
        QCOMPARE(memory.count('\n'), SourceMemory::kKeptSources);
        QVERIFY(!SourceMemory::recall(memory, "0"));
        QVERIFY(SourceMemory::recall(memory, "1"));
    }

    void damagedLinesAreNoFacts_data()
    {
        QTest::addColumn<QByteArray>("memory");
        // A sound line holds five fields: the key, width, height, rate and aspect. This one stops
        // after the rate, and each row below spoils a single field instead.
        QTest::newRow("fields missing") << QByteArray("aa 320 240 25\n");
        QTest::newRow("no size") << QByteArray("aa 0 240 25 1\n");
        QTest::newRow("not a number") << QByteArray("aa 320 x 25 1\n");
        QTest::newRow("no aspect") << QByteArray("aa 320 240 25 0\n");
    }

    void damagedLinesAreNoFacts()
    {
        QFETCH(QByteArray, memory);
        QVERIFY(!SourceMemory::recall(memory, "aa"));
    }

    void aChangedFileIsNotRecalled()
    {
        const QString runtime = m_sandbox.root();
        const QString source = m_sandbox.root() + QStringLiteral("/clip.flv");
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("FLV one");
        file.close();
        const SourceFacts facts{FrameSize{640, 360}, 60.0, 1};
        // The facts are stored under the runtime folder for the file as it is now, so the file
        // must be closed and complete before this call.
        SourceMemory::rememberFile(runtime, source, facts);
        QVERIFY(sameFacts(SourceMemory::recallFile(runtime, source), facts));

        // Appending leaves the path the same but changes the contents, so recalling by path alone
        // would wrongly return the old facts.
        QVERIFY(file.open(QIODevice::Append));
        file.write(" and more");
        file.close();
        QVERIFY(!SourceMemory::recallFile(runtime, source));
        // A file that does not exist gives an empty result like any unknown source.
        QVERIFY(!SourceMemory::recallFile(runtime, m_sandbox.root() + QStringLiteral("/none.flv")));
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestEngineSourceMemory, QCoreApplication)
#include "tst_EngineSourceMemory.moc"
