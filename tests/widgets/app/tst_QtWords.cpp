// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Qt's own words follow the user's language (LANG), as the application object loads Qt's
// translations: the completion question's buttons read "Ja" and "Nein" for a German user,
// while the designed caption and text stay exactly as they are.
#include "app/ClipmillApp.h"
#include "app/QtShell.h"
#include "tests/support/TestSandbox.h"

#include <QAbstractButton>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <cstdlib>

namespace
{

constexpr int kBoundMs = 10000;

// Without the ampersands that mark the keys.
QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

} // namespace

class TestQtWords : public QObject
{
    Q_OBJECT

public:
    explicit TestQtWords(TestSandbox&) {}

private Q_SLOTS:
    void questionInGerman()
    {
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                           QStringLiteral("/qtbase_de.qm")))
            QSKIP("Qt's German translation is not installed (qt6-translations-l10n)");
        const QString text = QStringLiteral(
            "All files have been converted and saved to:\r\n\r\n/home/u/Videos/OutputMP4/"
            "\r\n\r\nOpen the folder now?");
        QString yes;
        QString no;
        QString said;
        QString caption;
        QTimer answer;
        answer.setInterval(10);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            yes = plain(box->button(QMessageBox::Yes)->text());
            no = plain(box->button(QMessageBox::No)->text());
            said = box->text();
            caption = box->windowTitle();
            box->done(QMessageBox::No);
            answer.stop();
        });
        answer.start();
        QTimer::singleShot(kBoundMs, this, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });

        QtShell shell;
        QCOMPARE(shell.messageBox(nullptr, text, QStringLiteral("Conversion Completed"),
                                  QMessageBox::Question, QMessageBox::Yes | QMessageBox::No),
                 QMessageBox::No);
        QCOMPARE(yes, QStringLiteral("Ja"));
        QCOMPARE(no, QStringLiteral("Nein"));
        QCOMPARE(said, text);
        QCOMPARE(caption, QStringLiteral("Conversion Completed"));
    }
};

int main(int argc, char** argv)
{
    // The user's language as a German desktop session sets it; no generated locale needed.
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANGUAGE");
    ::setenv("LANG", "de_DE.UTF-8", 1);
    TestSandbox sandbox;
    CClipmillApp app(argc, argv);
    TestQtWords tc(sandbox);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_QtWords.moc"
