// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one batch through the real main window, as a user would: the output type chosen when
// one is given, Add answered with the given files, "..." with the given folder, then Convert
// (unless only the adding is timed); the engine and encoder are the real ones beside the
// program. Prints how long probing and converting took, in milliseconds, the processor time
// the conversion took: the window's, and that of every engine with its encoder (the detached
// engines are collected here, as their nearest ancestor that reaps orphans), and the window's
// peak resident memory.
// Usage: batch_driver [--type <output type index>] [--probe-only]
//                     <program folder> <output folder> <file.flv>...
#include "app/ClipmillDlg.h"
#include "bench/BenchShell.h"
#include "resources/ControlIds.h"
#include "run/BatchModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace
{

constexpr int kBoundMs = 30 * 60 * 1000;

// Runs the event loop until done() holds; false when the bound passes first.
bool runUntil(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || waited.elapsed() > kBoundMs)
            loop.quit();
    });
    check.start(10);
    loop.exec();
    return done();
}

void press(CClipmillDlg& dlg, int id)
{
    qobject_cast<QAbstractButton*>(dlg.control(id))->click();
}

qint64 processorMs(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    qint64 ms = 0;
    for (const timeval& t : {usage.ru_utime, usage.ru_stime})
        ms += qint64(t.tv_sec) * 1000 + t.tv_usec / 1000;
    return ms;
}

// Processor time so far, in milliseconds: this process's, and that of every engine started
// so far (with its encoder), once all have ended and been waited for here.
struct Processor {
    qint64 window = 0;
    qint64 engines = 0;
};

Processor processorOnceAllEnded()
{
    while (::waitpid(-1, nullptr, 0) > 0) {
    }
    return {processorMs(RUSAGE_SELF), processorMs(RUSAGE_CHILDREN)};
}

} // namespace

int main(int argc, char** argv)
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    int outputType = -1;
    bool probeOnly = false;
    while (args.size() > 1 && args[1].startsWith(QLatin1String("--"))) {
        if (args[1] == QLatin1String("--type") && args.size() > 2) {
            outputType = args[2].toInt();
            args.remove(1, 2);
        } else if (args[1] == QLatin1String("--probe-only")) {
            probeOnly = true;
            args.remove(1);
        } else {
            break;
        }
    }
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: batch_driver [--type <n>] [--probe-only] <program folder> "
                             "<output folder> <file>...\n");
        return 2;
    }
    BenchShell shell(args[1] + QStringLiteral("/reelpress"), args.mid(3), args[2]);
    CClipmillDlg dlg(shell);
    dlg.OnInitDialog();
    dlg.show();
    if (outputType >= 0) {
        // As the list does when the user picks an entry.
        auto* outputTypes = dlg.control<QComboBox>(ControlId::kOutputType);
        outputTypes->setCurrentIndex(outputType);
        Q_EMIT outputTypes->activated(outputType);
    }

    QElapsedTimer phase;
    phase.start();
    press(dlg, ControlId::kAdd);
    const BatchModel& batch = dlg.run().model();
    const bool probed = runUntil([&] {
        return dlg.control(ControlId::kAdd)->isEnabled() &&
               batch.listedCount() == batch.sourceCount();
    });
    const qint64 probeMs = phase.elapsed();
    if (!probed || batch.listedCount() != args.size() - 3) {
        std::fprintf(stderr, "probing failed: %s\n", qPrintable(shell.warnings.join("; ")));
        return 1;
    }
    if (probeOnly) {
        std::printf("probe_ms %lld\n", probeMs);
        return 0;
    }

    press(dlg, ControlId::kBrowseOutput);
    const Processor before = processorOnceAllEnded();
    phase.restart();
    press(dlg, ControlId::kConvert);
    const bool converted = runUntil([&] { return shell.completed; });
    const qint64 convertMs = phase.elapsed();
    const Processor after = processorOnceAllEnded();
    int done = 0;
    for (int row = 0; row < batch.listedCount(); ++row)
        done += batch.source(row).state == BatchModel::State::Done;
    rusage window{};
    ::getrusage(RUSAGE_SELF, &window);
    std::printf("probe_ms %lld\nconvert_ms %lld\nconvert_window_cpu_ms %lld\n"
                "convert_engines_cpu_ms %lld\nwindow_rss_kb %ld\ndone %d\n",
                probeMs, convertMs, after.window - before.window, after.engines - before.engines,
                window.ru_maxrss, done);
    if (!converted || done != batch.listedCount()) {
        std::fprintf(stderr, "the batch did not complete: %s\n",
                     qPrintable(shell.warnings.join("; ")));
        return 1;
    }
    return 0;
}
