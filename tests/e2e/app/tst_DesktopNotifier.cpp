// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The desktop told what a batch does, on a private session bus started here, with a
// stand-in notification service and dock that record what reaches them: the window converts
// a row with the scripted engine, its progress reaches the dock rising and is cleared at the
// end, and the completion box becomes one notification when the window is in the
// background, none when the user looks at it. Without a bus nothing is said.
#include "app/ClipmillDlg.h"
#include "app/DesktopNotifier.h"
#include "app/DesktopShell.h"
#include "resources/ControlIds.h"
#include "tests/support/BatchRows.h"
#include "tests/support/ScriptedShell.h"
#include "tests/support/TestSandbox.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QTest>

namespace
{

// The longest any single wait may take. The waits end as soon as their condition holds, so a
// passing run does not pay for it.
constexpr int kBoundMs = 20000;
const QString kDesktopId = QStringLiteral("org.example.reelpress");

// The arguments of one Notify call that the test compares; the replaced id, the actions and the
// timeout are dropped.
struct Notification {
    QString appName;
    QString icon;
    QString summary;
    QString body;
    QVariantMap hints;
};

// One launcher Update signal. A property missing from the signal reads as 0 or false.
struct Progress {
    QString app;
    double value;
    bool visible;
};

} // namespace

// The notification service and the dock, as the desktop has them.
class StandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Set anew for each row of batchEndTold(); "body-markup" in it is what makes the notifier's
    // body arrive escaped.
    QStringList capabilities{QStringLiteral("body")};
    QList<Notification> notifications;
    QList<Progress> progress;
    int asked = 0; // capability questions: the first step of every notification

public Q_SLOTS:
    Q_SCRIPTABLE QStringList GetCapabilities()
    {
        ++asked;
        return capabilities;
    }
    // The id returned is the count so far, so it starts at 1; the protocol does not allow 0 as an
    // id.
    Q_SCRIPTABLE uint Notify(const QString& appName, uint, const QString& icon,
                             const QString& summary, const QString& body, const QStringList&,
                             const QVariantMap& hints, int)
    {
        notifications.append({appName, icon, summary, body, hints});
        return uint(notifications.size());
    }
    // Not scriptable, so it is not exported as a bus method; it is reached only through the signal
    // connection made in initTestCase().
    void update(const QString& app, const QVariantMap& properties)
    {
        progress.append({app, properties.value(QStringLiteral("progress")).toDouble(),
                         properties.value(QStringLiteral("progress-visible")).toBool()});
    }
};

class TestDesktopNotifier : public QObject
{
    Q_OBJECT

public:
    explicit TestDesktopNotifier(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    TestSandbox& m_sandbox;
    QProcess m_daemon;
    QString m_address;
    StandIn m_standIn;

private Q_SLOTS:
    void initTestCase()
    {
        // Without forking the daemon stays this process's child, so terminate() reaches it. It
        // prints its address to standard output, where the first line is read below.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(kBoundMs))
            QSKIP("dbus-daemon cannot be started here");
        QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), kBoundMs);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QDBusConnection service = QDBusConnection::connectToBus(m_address, "service");
        QVERIFY(service.isConnected());
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                       &m_standIn, QDBusConnection::ExportScriptableSlots));
        // The name is claimed after the object is registered, so nobody can find the service
        // without its object.
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
        // Empty service and path match any sender, so the test need not know the path the notifier
        // signals from.
        QVERIFY(service.connect(QString(), QString(),
                                QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                QStringLiteral("Update"), &m_standIn,
                                SLOT(update(QString, QVariantMap))));
    }

    void cleanupTestCase()
    {
        // Named connections stay open until they are closed by name, so both are closed before
        // their daemon ends.
        QDBusConnection::disconnectFromBus("service");
        QDBusConnection::disconnectFromBus("client");
        m_daemon.terminate();
        m_daemon.waitForFinished(kBoundMs);
    }

    // The folder name with an ampersand and angle brackets makes escaped and plain text differ; a
    // plain name would let both background rows pass with either.
    void batchEndTold_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("folderName");
        QTest::newRow("foreground: no notification") << false << false << "out";
        QTest::newRow("background: notified") << true << false << "out & <more>";
        QTest::newRow("background, markup server: escaped") << true << true << "out & <more>";
    }

    void batchEndTold()
    {
        QFETCH(bool, background);
        QFETCH(bool, markup);
        QFETCH(QString, folderName);
        m_standIn.notifications.clear();
        m_standIn.progress.clear();
        m_standIn.asked = 0;
        m_standIn.capabilities = markup ? QStringList{"body", "body-markup"} : QStringList{"body"};

        // Holds only a line of text: the engine that runs here is the program started by onStart
        // below.
        QFile image(m_sandbox.programFolder() + "mp22.dll");
        QVERIFY(image.open(QIODevice::WriteOnly));
        image.write("stand-in for the encoder image\n");
        image.close();
        ScriptedShell scripted(m_sandbox.programFolder());
        // From the second row on this returns the "client" connection already open under that
        // name.
        DesktopNotifier notifier(QDBusConnection::connectToBus(m_address, "client"), kDesktopId);
        // Declaration order matters: the window is destroyed before the shell it uses, and the
        // shell before the scripted shell and the notifier.
        DesktopShell shell(scripted, notifier);
        CClipmillDlg dlg(shell);
        dlg.OnInitDialog();
        shell.followProgress(*dlg.control<QProgressBar>(ControlId::kProgress));
        const QString out = m_sandbox.root() + "/" + folderName;
        QVERIFY(QDir().mkpath(out));
        dlg.control<QLineEdit>(ControlId::kOutputFolder)->setText(out);
        BatchRows::listSource(dlg, "/v/a.flv", 10, 0, 10);
        // Must be set before Convert is clicked. It starts the fake engine with a fixed list of
        // messages, which determines the progress values expected below.
        scripted.onStart = [](const QString&, qint64* processId) {
            return QProcess::startDetached(
                QStringLiteral(FAKE_ENGINE),
                {"connect", "send:7002:2", "send:7002:5", "send:7002:8", "send:7003:0"},
                QString(), processId);
        };

        // A second window of the same program that takes the activation, so the converting window
        // is shown but not active.
        QWidget elsewhere;
        dlg.show();
        if (background) {
            elsewhere.show();
            elsewhere.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
            QVERIFY(!dlg.isActiveWindow());
        } else {
            dlg.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
        }
        QTest::mouseClick(dlg.control(ControlId::kConvert), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.run().batch().m_bConverting, kBoundMs);
        QCOMPARE(scripted.boxes.size(), 1);
        const QString text = scripted.boxes.first().text;
        QCOMPARE(scripted.boxes.first().caption, QStringLiteral("Conversion Completed"));

        // The dock: rising while the batch runs, for this program's menu entry, then cleared.
        QTRY_VERIFY_WITH_TIMEOUT(!m_standIn.progress.isEmpty() &&
                                     !m_standIn.progress.last().visible,
                                 kBoundMs);
        QList<double> shown;
        for (const Progress& p : std::as_const(m_standIn.progress)) {
            QCOMPARE(p.app, QStringLiteral("application://org.example.reelpress.desktop"));
            if (p.visible)
                shown << p.value;
        }
        // The values 2, 5 and 8 sent by the fake engine arrive as fractions of 10, and the batch
        // ends on a full 1.0.
        QCOMPARE(shown, (QList<double>{0.2, 0.5, 0.8, 1.0}));
        // Exactly one update is hidden, and the wait above saw it come last, so the progress never
        // vanished midway.
        QCOMPARE(m_standIn.progress.size(), shown.size() + 1);

        if (!background) {
            // The service was not even asked.
            QCOMPARE(m_standIn.asked, 0);
            QCOMPARE(m_standIn.notifications.size(), 0);
            return;
        }
        // The notification crosses the bus and may arrive after the batch has ended, so it is
        // waited for.
        QTRY_COMPARE_WITH_TIMEOUT(m_standIn.notifications.size(), 1, kBoundMs);
        const Notification& n = m_standIn.notifications.first();
        QCOMPARE(n.appName, QStringLiteral("Reelpress"));
        QCOMPARE(n.icon, kDesktopId);
        QCOMPARE(n.summary, QStringLiteral("Conversion Completed"));
        // The box text breaks lines with CR LF, the notification with LF alone. The expected body
        // is made from the box's own text, so the two cannot drift apart.
        QString body = QString(text).replace("\r\n", "\n");
        // Makes sure the special characters are in the body; otherwise the escaping compared next
        // would prove nothing.
        QVERIFY(body.contains(out));
        QCOMPARE(n.body, markup ? body.toHtmlEscaped() : body);
        QCOMPARE(n.hints.value("desktop-entry").toString(), kDesktopId);
    }

    // No session bus (none named, no socket in the runtime folder): nothing is tried and
    // nothing said, through a whole batch's calls.
    void noBusSaysNothing()
    {
        // Any warning logged from here on fails the test, which is how "nothing said" is checked.
        QTest::failOnWarning(QRegularExpression(".*"));
        const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // Unset only while the bus is looked up, then put back for whatever runs later in this
        // process.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        const QDBusConnection bus = DesktopNotifier::sessionBus();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QVERIFY(!bus.isConnected());
        DesktopNotifier notifier(bus, kDesktopId);
        // Progress, the end of the batch and the clearing, in the order a batch makes these calls.
        notifier.showProgress(5, 0, 10);
        notifier.batchEnded("Conversion Completed", "All files", false);
        notifier.showProgress(0, 0, 10);
    }
};

// The test shows and activates real widgets, so it needs a QApplication.
REEL_TEST_MAIN(TestDesktopNotifier, QApplication)
#include "tst_DesktopNotifier.moc"
