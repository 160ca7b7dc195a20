// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QtShell.h"
#include "tests/support/TestSandbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace
{

constexpr int kBoundMs = 10000;

} // namespace

// The real seam where the system has no opener for a folder or a web page (no xdg-open, as
// on a minimal system): the user is told where the thing is, in a box, instead of nothing.
class TestQtShell : public QObject
{
    Q_OBJECT

public:
    explicit TestQtShell(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    TestSandbox& m_sandbox;

private Q_SLOTS:
    void initTestCase()
    {
        // A search path with no opener in it.
        const QString empty = m_sandbox.root() + QStringLiteral("/nothing-to-run");
        QVERIFY(QDir().mkpath(empty));
        qputenv("PATH", QFile::encodeName(empty));
    }

    void unopenedPlaceIsNamed_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("text");
        const QString folder = m_sandbox.home() + QStringLiteral("/Videos/Output MP4");
        QTest::newRow("output folder")
            << QUrl::fromLocalFile(folder)
            << "Reelpress cannot open the folder on this system. It is:\r\n\r\n" + folder;
        QTest::newRow("web page") << QUrl(QStringLiteral("https://reelpress.example.org/"))
                                  << QStringLiteral("Reelpress cannot open the web page on this "
                                                    "system. Its address is:\r\n\r\n"
                                                    "https://reelpress.example.org/");
    }

    void unopenedPlaceIsNamed()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, text);

        QMessageBox* shown = nullptr;
        QString said;
        QString caption;
        QTimer answer;
        answer.setInterval(10);
        connect(&answer, &QTimer::timeout, this, [&] {
            shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown)
                return;
            said = shown->text();
            caption = shown->windowTitle();
            QVERIFY(shown->textInteractionFlags() & Qt::TextSelectableByMouse);
            shown->accept();
            answer.stop();
        });
        answer.start();
        QTimer bound;
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, this, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        bound.start(kBoundMs);

        QtShell shell;
        shell.openUrl(url);
        QVERIFY2(shown, "no box was shown");
        QCOMPARE(said, text);
        QCOMPARE(caption, QStringLiteral("Warning"));
    }
};

REEL_TEST_MAIN(TestQtShell, QApplication)
#include "tst_QtShell.moc"
