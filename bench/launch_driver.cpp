// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one engine launch: the window's probe of an added file, up to the engine's
// first report (for a probe, its end report), against running the bare encoder with the
// same options to its end. Prints both medians in milliseconds and their ratio.
// Usage: launch_driver <program folder with kodex and mp22.dll> <file.flv> <runs>
#include "app/ClipmillDlg.h"
#include "bench/BenchShell.h"
#include "contract/EngineProtocol.h"
#include "run/EngineLink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace
{

constexpr int kBoundMs = 60000;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Milliseconds from adding the file (the window's probe of it) to the first report of its
// engine run; negative on failure.
double timeLaunch(CClipmillDlg& dlg, const QString& source)
{
    QEventLoop loop;
    bool reported = false;
    const auto report = QObject::connect(&dlg.run().engineLink(), &EngineLink::message, &loop,
                                         [&](const EngineProtocol::Message&) {
                                             reported = true;
                                             loop.quit();
                                         });
    const auto failure = QObject::connect(&dlg.run().engineLink(), &EngineLink::runFailed, &loop,
                                          [&] { loop.quit(); });
    QTimer::singleShot(kBoundMs, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    dlg.addSources({source});
    loop.exec();
    const double ms = clock.nsecsElapsed() / 1e6;
    QObject::disconnect(report);
    QObject::disconnect(failure);
    return reported ? ms : -1;
}

// Milliseconds of the bare encoder doing the same probe; negative on failure.
double timeBareEncoder(const QString& source, const QString& bitmap)
{
    QElapsedTimer clock;
    clock.start();
    QProcess encoder;
    encoder.start(QStringLiteral(REEL_FFMPEG_PATH),
                  {"-v", "error", "-i", source, "-y", "-f", "image2", "-t", "0.001", bitmap});
    if (!encoder.waitForFinished(kBoundMs) || encoder.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: launch_driver <program folder> <file.flv> <runs>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + "/";
    const QString source = QString::fromLocal8Bit(argv[2]);
    const int runs = std::max(1, atoi(argv[3]));
    BenchShell shell(folder + "reelpress");
    CClipmillDlg dlg(shell);
    dlg.OnInitDialog();

    QList<double> launches, bare;
    const QString bitmap = folder + "bench.bmp";
    // One warm-up of each, then the two alternate.
    for (int run = -1; run < runs; ++run) {
        const double b = timeBareEncoder(source, bitmap);
        const double l = timeLaunch(dlg, source);
        if (b < 0 || l < 0) {
            std::fprintf(stderr, "run %d failed (bare %.1f, launch %.1f)\n", run, b, l);
            return 1;
        }
        if (run >= 0) {
            bare << b;
            launches << l;
        }
    }
    const double b = median(bare);
    const double l = median(launches);
    std::printf("runs: %d each (median)\n", runs);
    std::printf("bare encoder, probe to its end:            %8.1f ms\n", b);
    std::printf("probe of an added file to its report:      %8.1f ms\n", l);
    std::printf("per-launch overhead:                       %8.1f ms\n", l - b);
    std::printf("ratio:                                     %8.2f\n", l / b);
    return 0;
}
