// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/OutputClaim.h"
#include "tests/e2e/batch/ClusterTree.h"
#include "tests/support/TestSandbox.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest>

#include <functional>
#include <memory>
#include <unistd.h>

using namespace ClusterTree;

namespace
{

// Polls, letting events through, until done() or the bound.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    // The condition is asked before the clock, so one that already holds succeeds with any bound.
    // The clock is read only between calls, so a condition that itself takes long, such as one
    // that runs a client, can go past the bound.
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(200);
    }
    return true;
}

// Port 0 lets the system choose. The listener closes on return, which leaves the number for a
// daemon to bind. 0 means that listening failed.
int freePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

} // namespace

// A single-node Slurm of the test's own: munge and both daemons on loopback, their state in
// the test's folder, ended with the test.
class PrivateSlurm
{
public:
    // Indices stay below this number, so 3 allows the tasks 1 and 2. The test derives its expected
    // number of tasks from it.
    static constexpr int kMaxArraySize = 3;

    // Harmless after an earlier stop(), which leaves no daemons to end.
    ~PrivateSlurm() { stop(); }

    // Empty when it runs; otherwise why it cannot.
    QString start(const QString& folder)
    {
        // Looked for before anything is started, so that a machine without Slurm gives a reason at
        // once. The daemons usually live in /usr/sbin, which need not be on the PATH.
        for (const char* program :
             {"munged", "slurmctld", "slurmd", "slurmstepd", "sbatch", "squeue", "scancel"}) {
            if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty() &&
                !QFileInfo::exists(QStringLiteral("/usr/sbin/") + QLatin1String(program)))
                return QStringLiteral("%1 is not installed (tools/setup-debian installs "
                                      "slurm-wlm and munge)")
                    .arg(QLatin1String(program));
        }
        if (::geteuid() != 0)
            return QStringLiteral("slurmd starts job steps as root only; run as root (CI does)");
        // Set before the first launch(), which puts each daemon's output in this folder.
        m_folder = folder;
        QDir().mkpath(folder + QStringLiteral("/state"));
        QDir().mkpath(folder + QStringLiteral("/spool"));
        QFile key(folder + QStringLiteral("/munge.key"));
        if (!key.open(QIODevice::WriteOnly))
            return QStringLiteral("no munge key");
        // fillRange() counts in 32-bit words, so the 1024 bytes are filled as 256 of them.
        QByteArray bytes(1024, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                              bytes.size() / 4);
        key.write(bytes);
        key.close();
        // munged objects to a key that others can read, so access is cut down to the owner before
        // it starts.
        key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString socket = folder + QStringLiteral("/munge.socket");
        // -F keeps munged in the foreground. It stays a child of this process, which stop() can
        // end. The socket, key, log, pid and seed files all lie in the test's folder, away from
        // those of a munge installed on the machine.
        launch({QStringLiteral("munged"), QStringLiteral("-F"), QStringLiteral("-f"),
                QStringLiteral("--socket=") + socket,
                QStringLiteral("--key-file=") + key.fileName(),
                QStringLiteral("--log-file=") + folder + QStringLiteral("/munged.log"),
                QStringLiteral("--pid-file=") + folder + QStringLiteral("/munged.pid"),
                QStringLiteral("--seed-file=") + folder + QStringLiteral("/munged.seed")});
        // The socket is the sign that munged answers. The Slurm daemons authenticate through it,
        // so they are started only after it appears.
        if (!waitUntil([&] { return QFileInfo::exists(socket); }, 20000))
            return QStringLiteral("munged did not start");

        const int controllerPort = freePort();
        int nodePort = freePort();
        // The first port is free again by the time the second is asked for, so the system may give
        // the same number twice.
        while (nodePort == controllerPort)
            nodePort = freePort();
        m_conf = folder + QStringLiteral("/slurm.conf");
        QFile conf(m_conf);
        if (!conf.open(QIODevice::WriteOnly))
            return QStringLiteral("no slurm.conf");
        // The markers are filled from the lowest number up: the two ports, then the socket and the
        // folder together, then the array size. A new marker has to keep that order. KillWait
        // leaves 30 seconds between SIGTERM and SIGKILL, time for a cancelled task to clear away
        // its hidden file. ReturnToService=2 lets the node come into use as soon as it registers.
        // The process tracking and task plugins chosen here do without cgroups.
        conf.write(QStringLiteral("ClusterName=reelpress\n"
                                  "SlurmctldHost=localhost(127.0.0.1)\n"
                                  "SlurmctldPort=%1\n"
                                  "SlurmdPort=%2\n"
                                  "AuthType=auth/munge\n"
                                  "CredType=cred/munge\n"
                                  "AuthInfo=socket=%3\n"
                                  "SlurmUser=root\n"
                                  "SlurmdUser=root\n"
                                  "StateSaveLocation=%4/state\n"
                                  "SlurmdSpoolDir=%4/spool\n"
                                  "SlurmctldPidFile=%4/slurmctld.pid\n"
                                  "SlurmdPidFile=%4/slurmd.pid\n"
                                  "SlurmctldLogFile=%4/slurmctld.log\n"
                                  "SlurmdLogFile=%4/slurmd.log\n"
                                  "ProctrackType=proctrack/linuxproc\n"
                                  "TaskPlugin=task/none\n"
                                  "SelectType=select/cons_tres\n"
                                  "SelectTypeParameters=CR_CPU\n"
                                  "MpiDefault=none\n"
                                  "SwitchType=switch/none\n"
                                  "JobAcctGatherType=jobacct_gather/none\n"
                                  "AccountingStorageType=accounting_storage/none\n"
                                  "JobCompType=jobcomp/none\n"
                                  "SchedulerType=sched/backfill\n"
                                  "ReturnToService=2\n"
                                  "KillWait=30\n"
                                  // Small, so that the script's array meets it.
                                  "MaxArraySize=%5\n"
                                  // Four job slots on a machine of any size.
                                  "SlurmdParameters=config_overrides\n"
                                  "NodeName=reelnode NodeAddr=127.0.0.1 CPUs=4 State=UNKNOWN\n"
                                  "PartitionName=reel Nodes=reelnode Default=YES "
                                  "MaxTime=INFINITE State=UP\n")
                       .arg(controllerPort)
                       .arg(nodePort)
                       .arg(socket, folder)
                       .arg(kMaxArraySize)
                       .toUtf8());
        // Closed so that the daemons started next read the whole file.
        conf.close();
        // -D keeps the controller in the foreground, for the same reason as munged. -i lets it
        // start in spite of errors in reading saved state.
        launch({QStringLiteral("slurmctld"), QStringLiteral("-D"), QStringLiteral("-i"),
                QStringLiteral("-f"), m_conf});
        // The node's name is not the machine's host name, so slurmd has to be told which node of
        // the file it is.
        launch({QStringLiteral("slurmd"), QStringLiteral("-D"), QStringLiteral("-N"),
                QStringLiteral("reelnode"), QStringLiteral("-f"), m_conf});
        if (!waitUntil(
                [&] {
                    // client() gives nothing while the controller does not answer yet, which
                    // simply leads to another look. The state is compared in full, so "idle*", a
                    // node that does not respond, is not taken for ready.
                    return client({"sinfo", "-h", "-o", "%t"}).trimmed() == "idle";
                },
                60000))
            return QStringLiteral("the node did not come up: ") +
                   QString::fromUtf8(client({"sinfo"}));
        return QString();
    }

    void stop()
    {
        // Also reached when start() gave up early. Whatever had been launched by then is ended,
        // and with nothing launched no client is run.
        if (m_daemons.empty())
            return;
        // Done while the controller and munged still run, as the request needs both. --full
        // reaches the batch script and its children, not only the job's steps.
        client({"scancel", "--full", "--user=root"});
        // The node first, so that no step outlives its daemon.
        for (auto it = m_daemons.rbegin(); it != m_daemons.rend(); ++it) {
            (*it)->terminate();
            // Fifteen seconds to end in order, then killed. Waiting again after that keeps the
            // QProcess from being destroyed with its process still running.
            if (!(*it)->waitForFinished(15000)) {
                (*it)->kill();
                (*it)->waitForFinished(5000);
            }
        }
        // Emptied so that a second call, from the destructor, returns at once.
        m_daemons.clear();
    }

    // Given to the shell that runs the recipe, so that its Slurm commands reach this cluster and
    // not one set up on the machine.
    QStringList environment() const { return {QStringLiteral("SLURM_CONF=") + m_conf}; }

    // A client's standard output; empty when it fails.
    QByteArray client(const QStringList& words) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SLURM_CONF"), m_conf);
        process.setProcessEnvironment(env);
        process.start(words.first(), words.mid(1));
        // A client may hang while its controller is away. It is killed after 20 seconds, so that a
        // polling caller can go on.
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished(5000);
            return {};
        }
        return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
    }

    // Whether the queue holds no job.
    bool idle() const
    {
        // Not done through client(), whose empty answer may also mean a failure and would then
        // pass for an empty queue. Here squeue must have ended with 0 and printed nothing.
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SLURM_CONF"), m_conf);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("squeue"), {QStringLiteral("-h")});
        return process.waitForFinished(20000) && process.exitCode() == 0 &&
               process.readAllStandardOutput().trimmed().isEmpty();
    }

    // Meant for failure messages, so a log that cannot be opened gives an empty text and no error.
    QString log(const QString& name) const
    {
        QFile file(m_folder + QLatin1Char('/') + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    void launch(const QStringList& words)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SLURM_CONF"), m_conf);
        process->setProcessEnvironment(env);
        // Set before the start, as a redirection does not reach a process that already runs. With
        // the channels merged, the errors land in the same file, for example slurmctld.out.
        process->setStandardOutputFile(m_folder + QLatin1Char('/') + words.first() +
                                       QStringLiteral(".out"));
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(words.first(), words.mid(1));
        // The result is not looked at here. A daemon that fails to start shows up in start(),
        // whose waits for the socket and for the idle node then run out.
        process->waitForStarted(10000);
        m_daemons.push_back(std::move(process));
    }

    QString m_folder;
    // Empty until munged is up. munged is launched without it and does not read it.
    QString m_conf;
    // Kept in the order of launching, munged first, which stop() walks backwards.
    std::vector<std::unique_ptr<QProcess>> m_daemons;
};

// The README's Slurm recipe, run as it stands there, on a Slurm of the test's own: an array
// of reelpress-batch tasks over a tree of awkward names, one task cancelled mid-file, the
// same commands again as a second submission, and the check job after each.
class TestBatchSlurm : public QObject
{
    Q_OBJECT

public:
    explicit TestBatchSlurm(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    // The ids stay text, since they only go into file names and commands. The number of tasks is
    // calculated with.
    struct Submission {
        QString array;
        int tasks = 0;
        QString check;
    };

    // Submits the README's commands; the jobs' ids from what the script says.
    bool submit(const Tree& tree, const QString& recipe, Submission* submission)
    {
        // On failure the output goes to the test's log and the caller's submission is left as it
        // was. The caller has only to check the result.
        QByteArray output;
        int status = -1;
        if (!runShell(tree, recipe, &output, &status, m_slurm.environment()) || status != 0) {
            qWarning("%s", output.constData());
            return false;
        }
        // From "array job 7 (2 tasks), check job 8" it takes 7, 2 and 8. Other lines around it do
        // no harm, as the pattern is not tied to the start or end.
        static const QRegularExpression said(
            QStringLiteral("array job (\\d+) \\((\\d+) tasks\\), check job (\\d+)"));
        const QRegularExpressionMatch m = said.match(QString::fromUtf8(output));
        if (!m.hasMatch()) {
            qWarning("%s", output.constData());
            return false;
        }
        *submission = {m.captured(1), m.captured(2).toInt(), m.captured(3)};
        return true;
    }

    // Array id 7 and task 2 give reelpress-7_2.log. A missing log reads as empty, so a search in
    // it fails and no error is raised here.
    static QString taskLog(const Tree& tree, const Submission& s, int task)
    {
        QFile log(QStringLiteral("%1/reelpress-logs/reelpress-%2_%3.log")
                      .arg(tree.work, s.array)
                      .arg(task));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // The check is a job of its own with its own id, so its log carries that id and not the
    // array's.
    static QString checkLog(const Tree& tree, const Submission& s)
    {
        QFile log(
            QStringLiteral("%1/reelpress-logs/reelpress-%2-check.log").arg(tree.work, s.check));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    TestSandbox& m_sandbox;
    PrivateSlurm m_slurm;

private Q_SLOTS:
    void initTestCase()
    {
        // Skipping here skips the whole test where Slurm cannot be run, with the reason start()
        // gave.
        const QString why = m_slurm.start(m_sandbox.root() + QStringLiteral("/slurm"));
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void cleanupTestCase() { m_slurm.stop(); }

    void theReadmeArrayResumesAfterScancelAndChecks()
    {
        Tree tree;
        QVERIFY(make(m_sandbox.root() + QStringLiteral("/cluster"), &tree));
        const QString recipe = readmeCommands(QStringLiteral("--slurm-script"), tree);
        // Makes sure that the README's block was found before anything is submitted.
        QVERIFY2(recipe.contains(QLatin1String("sh convert.sh")), qPrintable(recipe));

        QElapsedTimer clock;
        clock.start();
        Submission first;
        QVERIFY(submit(tree, recipe, &first));
        // One task per 10 files, but no more than the cluster's indices 1 to MaxArraySize - 1.
        QVERIFY(tree.good.size() + 1 > 20);
        // More than 20 files at 10 each would need at least three tasks, but the indices end at 2.
        // The array must therefore be cut to two tasks that share all files.
        QCOMPARE(first.tasks, PrivateSlurm::kMaxArraySize - 1);
        // The task that holds the long file: its place in the sorted order, modulo the tasks.
        const int place = int(sortedSources(tree).indexOf(tree.longSource)) + 1;
        // Files are dealt out in turn. With two tasks, places 1, 2, 3 and 4 go to tasks 1, 2, 1
        // and 2.
        const int longTask = (place - 1) % first.tasks + 1;
        const QString longOutput = outputOf(tree, tree.longSource);
        const QString longPartial = OutputClaim::temporaryPathOf(longOutput);
        // Cancelled only once the hidden file has bytes, so the encoder is certainly in the middle
        // of it. A new QFileInfo at each look avoids a remembered size, and a file not there yet
        // has size 0.
        QVERIFY2(waitUntil([&] { return QFileInfo(longPartial).size() > 0; }, 90000),
                 qPrintable(m_slurm.log(QStringLiteral("slurmd.log"))));
        // Names one task of the array, such as 7_2, so the other one runs on to its end.
        m_slurm.client({"scancel", QStringLiteral("%1_%2").arg(first.array).arg(longTask)});
        // An empty queue means that the check job is over as well, so all logs are complete when
        // they are read.
        QVERIFY(waitUntil([&] { return m_slurm.idle(); }, 120000));
        const qint64 firstSeconds = clock.elapsed() / 1000;

        // Stopped mid-file: nothing under the output's name, its hidden file gone too.
        QVERIFY(!QFileInfo::exists(longOutput));
        QVERIFY(!QFileInfo::exists(longPartial));
        const QString stopped = taskLog(tree, first, longTask);
        QVERIFY2(stopped.contains(QStringLiteral("stopped (ended by SIGTERM)")),
                 qPrintable(stopped));
        // The check ran after the array however it ended, and found what is missing.
        QString check = checkLog(tree, first);
        QVERIFY2(check.contains(QStringLiteral("broken     %1 (from %2): no output")
                                    .arg(longOutput, tree.longSource)),
                 qPrintable(check));
        // The truncated file failed in its task, with its reason.
        const int truncatedPlace = int(sortedSources(tree).indexOf(tree.truncated)) + 1;
        // The task comes from the same dealing as for the long file. The failure has to be in that
        // task's log and no other is searched.
        const QString failed = taskLog(tree, first, (truncatedPlace - 1) % first.tasks + 1);
        QVERIFY2(failed.contains(QStringLiteral("failed     %1: ").arg(tree.truncated)),
                 qPrintable(failed));

        clock.restart();
        Submission second;
        // The same text is submitted again with nothing cleared in between, so the second array
        // meets the outputs of the first.
        QVERIFY(submit(tree, recipe, &second));
        QVERIFY(waitUntil([&] { return m_slurm.idle(); }, 120000));
        const qint64 secondSeconds = clock.elapsed() / 1000;
        // With the same number of tasks the files are dealt out as before, so longTask still names
        // the task that holds the long file.
        QCOMPARE(second.tasks, first.tasks);
        // Every task but the stopped one had made its files: they are kept.
        int skipped = 0;
        for (int task = 1; task <= second.tasks; ++task)
            skipped += int(taskLog(tree, second, task).count(QStringLiteral("skipped (good) ")));
        // Only some have to be kept. How many depends on how far the stopped task had come when it
        // was cancelled.
        QVERIFY2(skipped > 0, qPrintable(taskLog(tree, second, 1)));
        QVERIFY(
            taskLog(tree, second, longTask)
                .contains(QStringLiteral("converted  %1 -> %2").arg(tree.longSource, longOutput)));

        check = checkLog(tree, second);
        // The one added to the good files is the truncated source. With 24 good ones the line
        // would read "25 files: 24 good, 1 broken".
        QVERIFY2(check.contains(QStringLiteral("%1 files: %2 good, 1 broken")
                                    .arg(tree.good.size() + 1)
                                    .arg(tree.good.size())),
                 qPrintable(check));
        // Running again does not mend a truncated source: it failed a second time and still has no
        // output.
        QVERIFY2(check.contains(QStringLiteral("broken     %1 (from %2): no output")
                                    .arg(outputOf(tree, tree.truncated), tree.truncated)),
                 qPrintable(check));
        // Looks at the outputs themselves and not only at what the check job says of them.
        const QString problems = outputProblems(tree);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QCOMPARE(injectedFiles(tree), QStringList());
        // For the reader of the test's log only. The times depend on the machine and nothing is
        // compared with them.
        qInfo("%d files in %d tasks: first submission %lld s (one task cancelled), second %lld s "
              "(%d outputs kept)",
              int(tree.good.size()) + 1, first.tasks, firstSeconds, secondSeconds, skipped);
    }
};

REEL_TEST_MAIN(TestBatchSlurm, QCoreApplication)
#include "tst_BatchSlurm.moc"
