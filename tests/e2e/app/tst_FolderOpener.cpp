// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The real seam opening the output folder or the web page through a desktop opener that
// answers with each exit status an opener gives: success opens quietly, every failure
// (xdg-open's "no method available", a failed action, a signal) names the place in the
// designed "Warning" box, as where no opener exists at all.
#include "app/OpenerRun.h"
#include "app/QtShell.h"
#include "tests/support/TestSandbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace
{

constexpr int kBoundMs = 10000;

} // namespace

class TestFolderOpener : public QObject
{
    Q_OBJECT

public:
    explicit TestFolderOpener(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    TestSandbox& m_sandbox;
    QString m_openers;

    // An xdg-open that records its argument and ends as the script says.
    void installOpener(const QString& ending)
    {
        QFile opener(m_openers + QStringLiteral("/xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
        opener.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$0.asked\"\n" + ending.toUtf8() + "\n");
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QFile::remove(m_openers + QStringLiteral("/xdg-open.asked"));
    }

    QString asked() const
    {
        QFile f(m_openers + QStringLiteral("/xdg-open.asked"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_openers = m_sandbox.root() + QStringLiteral("/openers");
        QVERIFY(QDir().mkpath(m_openers));
        qputenv("PATH", QFile::encodeName(m_openers) + ":/usr/bin:/bin");
    }

    void openerEndingIsJudged_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("text"); // the box's text; empty: no box
        const QString folder = m_sandbox.home() + QStringLiteral("/Videos/Output MP4");
        const QUrl folderUrl = QUrl::fromLocalFile(folder);
        const QString named =
            "Reelpress cannot open the folder on this system. It is:\r\n\r\n" + folder;
        QTest::newRow("opened") << "exit 0" << folderUrl << QString();
        QTest::newRow("no method available") << "exit 3" << folderUrl << named;
        QTest::newRow("action failed") << "exit 4" << folderUrl << named;
        QTest::newRow("killed") << "kill -9 $$" << folderUrl << named;
        QTest::newRow("web page failed")
            << "exit 4" << QUrl(QStringLiteral("https://www.gnu.org/licenses/gpl.html"))
            << QStringLiteral("Reelpress cannot open the web page on this system. Its address "
                              "is:\r\n\r\nhttps://www.gnu.org/licenses/gpl.html");
    }

    void openerEndingIsJudged()
    {
        QFETCH(QString, ending);
        QFETCH(QUrl, url);
        QFETCH(QString, text);
        installOpener(ending);

        QString said;
        QString caption;
        QTimer answer;
        answer.setInterval(10);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown)
                return;
            said = shown->text();
            caption = shown->windowTitle();
            shown->accept();
        });
        answer.start();

        QtShell shell;
        shell.openUrl(url);
        const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString();
        QTRY_COMPARE_WITH_TIMEOUT(asked(), target, kBoundMs);
        // The run goes once its opener has ended and been judged.
        QTRY_VERIFY_WITH_TIMEOUT(qApp->findChildren<OpenerRun*>().isEmpty(), kBoundMs);
        QCOMPARE(said, text);
        QCOMPARE(caption, text.isEmpty() ? QString() : QStringLiteral("Warning"));
    }
};

REEL_TEST_MAIN(TestFolderOpener, QApplication)
#include "tst_FolderOpener.moc"
