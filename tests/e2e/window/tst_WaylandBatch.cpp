// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The real window on a Wayland desktop without X (a headless weston): it shows, lists a file
// through the real engine and converts it with ffmpeg, as on X.
#include "app/ClipmillDlg.h"
#include "sources/SourceColumns.h"
#include "tests/e2e/window/Media.h"
#include "tests/e2e/window/WindowSession.h"
#include "tests/support/TestSandbox.h"

#include <QApplication>
#include <QFile>
#include <QTest>

namespace
{

constexpr int kBoundMs = 120000;

} // namespace

class TestWaylandBatch : public QObject
{
    Q_OBJECT

public:
    explicit TestWaylandBatch(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    TestSandbox& m_sandbox;

private Q_SLOTS:
    void convertsOnWayland()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        QVERIFY(qEnvironmentVariableIsEmpty("DISPLAY"));
        const QString clip = m_sandbox.root() + "/media/clip.flv";
        QVERIFY(Media::makeFlv(clip, {"flv1", "libmp3lame", {320, 240}, 2}));

        WindowSession w(m_sandbox);
        QVERIFY(QTest::qWaitForWindowExposed(&w.dlg()));
        QVERIFY(w.add({clip}, kBoundMs));
        QCOMPARE(w.rowCount(), 1);
        QCOMPARE(w.cell(0, kFileDuration), QStringLiteral("00:00:02"));
        const QString out = m_sandbox.root() + "/out/";
        QVERIFY(w.convert(out, kBoundMs));
        QCOMPARE(w.cell(0, kFileStatus), QStringLiteral("Done"));
        const Media::Probe made = Media::probe(out + "clip.mp4");
        QVERIFY2(made.readable, qPrintable(out + "clip.mp4"));
        QVERIFY(made.duration > 1.5);
    }
};

REEL_TEST_MAIN(TestWaylandBatch, QApplication)
#include "tst_WaylandBatch.moc"
