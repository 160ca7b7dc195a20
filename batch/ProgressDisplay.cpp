// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/ProgressDisplay.h"

#include "batch/ParallelRun.h"
#include "contract/NativeName.h"
#include "run/ProgressReport.h"
#include "sources/FormatSeconds.h"

#include <QFileInfo>

#include <sys/ioctl.h>
#include <unistd.h>

namespace
{

// Writes the state of a run to one stream, driven by the run's fileEnded signal and, on a
// terminal, by a timer that fires every 250 ms. An ended file gives at most one lasting line,
// while the block of running files is drawn below it and replaced in place. m_drawnLines ties the
// two together: it must equal the rows the block takes on screen, since that is how far the cursor
// moves up to clear it. A lasting line therefore goes out only between erase() and redraw().
constexpr int kRedrawMs = 250;
constexpr int kFallbackWidth = 80;

QString fileName(const QString& path)
{
    return NativeName::shown(QFileInfo(path).fileName());
}

// What a file without a percentage is doing; a copy learns its length only at its end.
QString phaseWord(FileJob::Phase phase)
{
    switch (phase) {
    case FileJob::Phase::Waiting:
        return QStringLiteral("waiting");
    case FileJob::Phase::Converting:
        return QStringLiteral("copying");
    case FileJob::Phase::Checking:
        return QStringLiteral("checking");
    // There is no default case, so a compiler can warn when a phase is added without a word; these
    // two take the word after the switch.
    case FileJob::Phase::Probing:
    case FileJob::Phase::Ended:
        break;
    }
    return QStringLiteral("probing");
}

} // namespace

ProgressDisplay::ProgressDisplay(const ParallelRun& run, std::FILE* stream, Mode mode,
                                 bool printing, QObject* parent)
    : QObject(parent), m_run(run), m_stream(stream), m_mode(mode), m_printing(printing)
{
    // Both the elapsed time and the estimate of the remaining time count from here.
    m_clock.start();
    connect(&m_run, &ParallelRun::fileEnded, this, &ProgressDisplay::onFileEnded);
    if (m_mode == Mode::Terminal) {
        connect(&m_redraw, &QTimer::timeout, this, &ProgressDisplay::redraw);
        // In the other modes the block is never drawn, so m_drawnLines stays 0 and close() writes
        // nothing.
        m_redraw.start(kRedrawMs);
    }
}

void ProgressDisplay::close()
{
    // The timer stops first, or its next tick would draw the block again. A file that ends after
    // this call draws it again too, so close once the run has ended its files.
    m_redraw.stop();
    erase();
}

void ProgressDisplay::onFileEnded(int index)
{
    // The result must already be stored when the run emits fileEnded.
    const FileResult& result = *m_run.result(index);
    QString line;
    switch (result.status) {
    case FileResult::Status::Converted:
        // The bracket grows only by what the result holds: 12.34 seconds with no trim, fallback or
        // reason gives "(12.3 s)".
        line = QStringLiteral("converted  %1 -> %2 (%3 s%4%5%6)")
                   .arg(m_run.source(index), m_run.output(index))
                   .arg(result.seconds, 0, 'f', 1)
                   .arg(result.trim.isEmpty() ? QString()
                                              : QStringLiteral(", trimmed at ") + result.trim)
                   .arg(result.fallback.isEmpty() ? QString()
                                                  : QStringLiteral(", as ") + result.fallback)
                   .arg(result.reason.isEmpty() ? QString() : QStringLiteral("; ") + result.reason);
        break;
    // The line stays empty, which the checks below take as nothing to write; a terminal still gets
    // its block redrawn.
    case FileResult::Status::Printed:
        break;
    case FileResult::Status::Failed:
        line = QStringLiteral("failed     %1: %2").arg(m_run.source(index), result.reason);
        break;
    case FileResult::Status::Stopped:
        line = QStringLiteral("stopped    %1").arg(m_run.source(index));
        break;
    case FileResult::Status::Good:
        line =
            QStringLiteral("good       %1 (from %2)").arg(m_run.output(index), m_run.source(index));
        break;
    case FileResult::Status::Broken:
        line = QStringLiteral("broken     %1 (from %2): %3%4")
                   .arg(m_run.output(index), m_run.source(index), result.reason,
                        result.removed ? QStringLiteral("; removed") : QString());
        break;
    case FileResult::Status::Skipped:
        line =
            QStringLiteral("skipped (good) %1 -> %2").arg(m_run.source(index), m_run.output(index));
        break;
    case FileResult::Status::Unfinished:
        line = QStringLiteral("unfinished %1 (from %2): %3")
                   .arg(m_run.output(index), m_run.source(index), result.reason);
        break;
    case FileResult::Status::Refused:
        line = QStringLiteral("refused    %1: %2").arg(m_run.source(index), result.reason);
        break;
    }
    const bool isError = result.isFailure();
    // Printing commands silences successes in all three modes, not just in Quiet.
    if ((m_printing || m_mode == Mode::Quiet) && !isError)
        line.clear();
    if (m_mode == Mode::Quiet) {
        if (!line.isEmpty())
            write(line + QLatin1Char('\n'));
        return;
    }
    // The first number is the run's count of ended files, not this file's index. Files whose line
    // was cleared still count, so the numbers can jump.
    if (m_mode == Mode::Log) {
        if (!line.isEmpty())
            write(QStringLiteral("[%1/%2] ").arg(m_run.totals().ended).arg(m_run.count()) + line +
                  QLatin1Char('\n'));
        return;
    }
    // The block has to go before the line is written, or the line would land below it and the next
    // erase would remove the wrong rows.
    erase();
    if (!line.isEmpty())
        write(line + QLatin1Char('\n'));
    redraw();
}

void ProgressDisplay::erase()
{
    // The first sequence moves the cursor up by the drawn lines, the second clears from there to
    // the end of the screen. Block lines end in a newline, so the cursor already stands in the
    // first column.
    if (m_drawnLines > 0)
        write(QStringLiteral("\x1b[%1A\x1b[J").arg(m_drawnLines));
    m_drawnLines = 0;
}

void ProgressDisplay::redraw()
{
    const QStringList lines = block();
    // Lines are cut one column short of the width, 79 characters on 80 columns, so that they do
    // not wrap. A wrapped line would take two rows but count as one, and the next erase would stop
    // too low.
    const int columns = width() - 1;
    // The clearing and the new block go out in one write, so the terminal is not left showing a
    // gap between them.
    QString text =
        m_drawnLines > 0 ? QStringLiteral("\x1b[%1A\x1b[J").arg(m_drawnLines) : QString();
    for (const QString& line : lines)
        text += line.left(columns) + QLatin1Char('\n');
    write(text);
    m_drawnLines = int(lines.size());
}

QStringList ProgressDisplay::block() const
{
    QStringList lines;
    for (int index : m_run.running()) {
        const FileJob* job = m_run.job(index);
        if (!job)
            continue;
        const QString name = fileName(m_run.source(index));
        // Without a known length there is no percentage; this test also keeps the division below
        // from dividing by zero.
        if (job->phase() != FileJob::Phase::Converting || job->length() <= 0) {
            lines << QStringLiteral("  %1  %2").arg(phaseWord(job->phase()), name);
            continue;
        }
        // Widened before multiplying, since position times 100 could overflow an int. 45 of 180
        // gives 25; 190 of 180 gives 105, which is shown as 100.
        const int percent = int(qint64(job->position()) * 100 / job->length());
        lines << QStringLiteral("  %1%  %2  %3 of %4")
                     .arg(qMin(percent, 100), 3)
                     .arg(name, FormatSeconds(job->position()), FormatSeconds(job->length()));
    }
    lines << totalLine();
    return lines;
}

QString ProgressDisplay::totalLine() const
{
    const BatchTotals t = m_run.totals();
    const QString head =
        QStringLiteral("[%1/%2 ended, %3 failed]   ").arg(t.ended).arg(t.files).arg(t.failed);
    BatchProgress progress;
    progress.jobPosition = int(t.runningPosition);
    // At least 1, so that the duration is not zero while no running file has a known length.
    progress.jobDuration = int(qMax<qint64>(1, t.runningSeconds));
    progress.doneSeconds = int(t.endedSeconds);
    progress.totalSeconds = int(t.estimatedSeconds());
    // Ticks are milliseconds since this object was made, hence a start of 0.
    progress.startTick = 0;
    progress.nowTick = quint32(m_clock.elapsed());
    const std::optional<ProgressReport> report = progressReport(progress);
    if (report && report->timeText)
        return head + *report->timeText;
    // With no estimate to show, the time spent so far stands in its place: 65000 ms is passed on
    // as 65 seconds.
    return head + FormatSeconds(int(m_clock.elapsed() / 1000)) + QStringLiteral(" elapsed");
}

void ProgressDisplay::write(const QString& text)
{
    std::fputs(NativeName::shown(text).toUtf8().constData(), m_stream);
    // Without the flush a line could sit in the stream's buffer until later text pushes it out.
    std::fflush(m_stream);
}

int ProgressDisplay::width() const
{
    winsize size{};
    // Asked anew at each redraw, so a resized window is followed; a stream that is no terminal, or
    // reports 0 columns, gets the fallback.
    if (ioctl(fileno(m_stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return kFallbackWidth;
}
