// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EncoderRunner.h"

#include "contract/NativeName.h"
#include "contract/NativePath.h"
#include "engine/EncoderChild.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// Runs one encoder process and turns its end, however it comes about, into a single finished().
// Progress bytes arrive from standard output or from a separate descriptor and meet in
// feedProgress(); log bytes are cut into lines for m_report. stop() and the time bound both go
// through end(), which asks the process to terminate and lets m_killTimer kill it, and the
// process's own end then leads to finish(). Call start() before readProgressFrom(), which takes
// the bound from the stored job.
EncoderRunner::EncoderRunner(QObject* parent) : QObject(parent)
{
    m_killTimer.setSingleShot(true);
    m_killTimer.setInterval(kStopGraceMs);
    connect(&m_killTimer, &QTimer::timeout, &m_process, &QProcess::kill);
    m_boundTimer.setSingleShot(true);
    connect(&m_boundTimer, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        end();
    });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &EncoderRunner::onStdout);
    connect(&m_process, &QProcess::readyReadStandardError, this, &EncoderRunner::onStderr);
    connect(&m_process, &QProcess::finished, this, &EncoderRunner::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, &EncoderRunner::onError);
}

EncoderRunner::~EncoderRunner()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
    if (m_progressDescriptor >= 0)
        ::close(m_progressDescriptor);
}

void EncoderRunner::start(const Job& job)
{
    m_job = job;
    struct stat st {
    };
    // Looked up before the encoder starts, or its own output would count as an earlier file.
    // lstat() does not follow links, so even a dangling link counts as existing.
    m_outputExisted = ::lstat(NativeName::toBytes(job.outputPath).constData(), &st) == 0;
    m_process.setStandardInputFile(QProcess::nullDevice());
    if (job.timeBoundMs > 0)
        m_boundTimer.start(job.timeBoundMs);
    EncoderChild::start(m_process, job.program, job.arguments, job.passedDescriptors);
}

void EncoderRunner::readProgressFrom(int descriptor)
{
    m_progressDescriptor = descriptor;
    m_progressNotifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    connect(m_progressNotifier.get(), &QSocketNotifier::activated, this,
            &EncoderRunner::onProgressReadable);
    // Restarted only while still running: a bound that has fired or was stopped by end() is not
    // armed again.
    if (m_job.timeBoundMs > 0 && m_boundTimer.isActive())
        m_boundTimer.start(m_job.timeBoundMs);
}

void EncoderRunner::onProgressReadable()
{
    char buffer[4096];
    for (;;) {
        // The descriptor must be non-blocking: the loop reads until nothing is left, and on a
        // blocking one that last read would hold up the event loop.
        const ssize_t got = ::read(m_progressDescriptor, buffer, sizeof buffer);
        if (got > 0) {
            feedProgress(QByteArray(buffer, int(got)));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // The end of the report: the encoder is gone; it is ended by its process.
        if (got == 0)
            m_progressNotifier->setEnabled(false);
        return;
    }
}

void EncoderRunner::stop()
{
    if (m_stopRequested)
        return;
    // Set before end(), which may call finish() directly, where this flag decides whether the
    // partial output is removed.
    m_stopRequested = true;
    end();
}

void EncoderRunner::end()
{
    m_boundTimer.stop();
    if (m_process.state() == QProcess::NotRunning) {
        finish();
        return;
    }
    // The grace period is already running; a second request must not prolong it.
    if (m_killTimer.isActive())
        return;
    m_process.terminate();
    m_killTimer.start();
}

RunFacts EncoderRunner::facts() const
{
    RunFacts f;
    f.started = m_started;
    f.crashed = m_crashed;
    f.exitCode = m_exitCode;
    f.outputWriteFailed = m_report.lastWord().outputWriteFailed();
    f.stopRequested = m_stopRequested;
    f.timedOut = m_timedOut;
    // Size is -1 when the output cannot be measured, which keeps it apart from an empty file's 0.
    if (struct stat st{}; m_job.outputDescriptor >= 0) {
        f.outputBytes = ::fstat(m_job.outputDescriptor, &st) == 0 ? st.st_size : -1;
    } else {
        const std::optional<struct stat> output = NativePath::status(m_job.outputPath);
        f.outputBytes = output && S_ISREG(output->st_mode) ? qint64(output->st_size) : -1;
    }
    // Microseconds to seconds: 2500000 gives 2.5.
    if (const auto us = m_progress.outTimeUs())
        f.outputSeconds = double(*us) / 1e6;
    return f;
}

void EncoderRunner::onStdout()
{
    feedProgress(m_process.readAllStandardOutput());
}

void EncoderRunner::feedProgress(const QByteArray& bytes)
{
    // After a stop the bytes are still parsed, so facts() stays current, but no more progress is
    // announced.
    for (int seconds : m_progress.feed(bytes)) {
        if (!m_stopRequested)
            Q_EMIT progressed(seconds);
    }
}

void EncoderRunner::onStderr()
{
    for (const QByteArray& line : m_stderrLines.feed(m_process.readAllStandardError()))
        m_report.addLine(line);
}

void EncoderRunner::onFinished(int exitCode, QProcess::ExitStatus status)
{
    m_started = true;
    m_crashed = status == QProcess::CrashExit;
    m_exitCode = exitCode;
    // The process may end before its last bytes were read, so all channels are drained before
    // finish() tells anyone to look at the facts.
    if (m_progressDescriptor >= 0)
        onProgressReadable();
    onStdout();
    onStderr();
    // A last line without a line break is still in the buffer and may hold the reason for a
    // failure.
    if (!m_stderrLines.pending().isEmpty())
        m_report.addLine(m_stderrLines.pending());
    finish();
}

void EncoderRunner::onError(QProcess::ProcessError error)
{
    // Other errors either leave the process running or are followed by onFinished().
    if (error == QProcess::FailedToStart)
        finish();
}

void EncoderRunner::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_killTimer.stop();
    m_boundTimer.stop();
    // A partial output would look like a finished file; a file that was there before this
    // run is not the engine's to remove.
    if ((m_stopRequested || m_timedOut) && m_job.outputDescriptor < 0 && !m_outputExisted &&
        NativePath::isPlainFile(m_job.outputPath))
        ::unlink(NativeName::toBytes(m_job.outputPath).constData());
    // Comes after the removal, so a receiver no longer finds the partial output.
    Q_EMIT finished();
}
