// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/ParallelRun.h"

#include "contract/NativePath.h"
#include "contract/OutputClaim.h"
#include "profiles/ProfileCatalogue.h"
#include "run/OutputNaming.h"

#include <QFileInfo>

#include <algorithm>

#include <sys/resource.h>

namespace
{

// Descriptors a run needs besides its placed outputs: the running files' encoders, readers
// and claims, the terminal, the channel.
constexpr rlim_t kOtherDescriptors = 1024;
// Files probed while the encoders run, so that the next encode starts without waiting.
constexpr int kProbedAhead = 1;

} // namespace

ParallelRun::ParallelRun(const JobContext& context, QStringList sources, QStringList outputs,
                         int jobs, QObject* parent)
    : QObject(parent), m_context(context), m_sources(std::move(sources)),
      m_outputs(std::move(outputs)), m_parallel(qMax(1, jobs)),
      m_ahead(context.printOnly || context.checkOnly ? 0 : kProbedAhead)
{
    m_checkContext = context;
    m_checkContext.checkOnly = true;
    m_checkContext.printOnly = false;
    m_checkContext.removeBroken = false;
    m_checkContext.printedWithNul = true;
    m_results.resize(m_sources.size());
    // Descriptors for each output: the file its name held at the start, kept until it ends,
    // and the output placed, kept while the run lives.
    if (struct rlimit limit{}; ::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        const rlim_t wanted = 2 * rlim_t(m_sources.size()) + kOtherDescriptors;
        if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
            limit.rlim_cur =
                limit.rlim_max == RLIM_INFINITY ? wanted : qMin(wanted, limit.rlim_max);
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
    }
    // What each name holds as the run names its outputs: the one file placing may replace.
    for (const QString& output : std::as_const(m_outputs))
        m_seen << (output.isEmpty() ? std::nullopt : SeenFile::at(output));
    m_ended.files = int(m_sources.size());
    for (const QStringList& paths : {m_sources, m_outputs}) {
        for (const QString& path : paths) {
            if (path.isEmpty())
                continue;
            const QStringList keys = OutputNaming::fileKeys(path);
            m_names.unite(QSet<QString>(keys.begin(), keys.end()));
        }
    }
}

std::unique_ptr<OutputClaim> ParallelRun::claimOutput(int index, QString* why)
{
    auto claim = std::make_unique<OutputClaim>();
    const QString planned = m_outputs.at(index);
    const auto isTaken = [this, &planned](const QString& path) {
        if (path == planned)
            return OutputClaim::isHeld(path);
        const QStringList keys = OutputNaming::fileKeys(path);
        return OutputClaim::isHeld(path) ||
               std::any_of(keys.begin(), keys.end(),
                           [this](const QString& key) { return m_names.contains(key); });
    };
    const QString folder = QFileInfo(planned).path() + QLatin1Char('/');
    const QString extension = ProfileCatalogue::outputExtension(m_context.settings.outputType,
                                                                m_context.settings.videoFormat);
    // Another run may claim a name between the look and the claim: look again.
    const QString base = OutputNaming::baseName(m_sources.at(index));
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::optional<QString> named =
            OutputNaming::distinctOutputPath(folder, base, extension, isTaken);
        if (!named) {
            *why = OutputClaim::noFreeName(folder + base + extension);
            return nullptr;
        }
        const QString& name = *named;
        // A name first looked at now counts as named now.
        if (name == planned ? claim->take(name, m_seen.at(index), why) : claim->take(name, why)) {
            m_outputs[index] = name;
            const QStringList keys = OutputNaming::fileKeys(name);
            m_names.unite(QSet<QString>(keys.begin(), keys.end()));
            return claim;
        }
        if (!OutputClaim::isHeld(name))
            break;
    }
    return nullptr;
}

void ParallelRun::failBeforeStart(int index, const QString& reason)
{
    FileResult result;
    result.status = FileResult::Status::Failed;
    result.reason = reason;
    m_results[index] = result;
    m_ended.ended += 1;
    m_ended.failed += 1;
}

void ParallelRun::start()
{
    for (int index = 0; index < m_results.size(); ++index) {
        if (m_results.at(index))
            Q_EMIT fileEnded(index);
    }
    startNext();
}

void ParallelRun::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    // A copy: a stop may end a file at once.
    const QList<int> running = m_running;
    for (int index : running)
        m_jobs.value(index)->stop();
    endIfIdle();
}

void ParallelRun::endIfIdle()
{
    if (m_over || !m_running.isEmpty() ||
        (!m_stopped && (m_next < m_sources.size() || !m_again.isEmpty())))
        return;
    m_over = true;
    Q_EMIT finished();
}

int ParallelRun::takeNext()
{
    if (!m_again.isEmpty())
        return m_again.takeFirst();
    while (m_next < m_sources.size()) {
        const int index = m_next++;
        if (!m_results.at(index))
            return index;
    }
    return -1;
}

// In the files' order: a file probed sooner does not pass one still being probed.
void ParallelRun::giveTurns()
{
    for (int index : m_running) {
        if (m_stopped || m_inTurn.size() >= m_parallel)
            return;
        if (m_inTurn.contains(index) || m_behind.contains(index) ||
            m_resumeChecking.contains(index))
            continue;
        if (!m_waiting.remove(index))
            return;
        m_inTurn.insert(index);
        m_jobs.value(index)->giveTurn();
    }
}

void ParallelRun::onTurnEnded(int index)
{
    m_inTurn.remove(index);
    m_behind.insert(index);
    giveTurns();
    startNext();
}

void ParallelRun::startNext()
{
    // Checks are bounded too, should they ever be slower than the encodes.
    while (!m_stopped && m_running.size() - m_behind.size() < m_parallel + m_ahead &&
           m_behind.size() < m_parallel) {
        const int index = takeNext();
        if (index < 0)
            break;
        FileJob* job = nullptr;
        if (m_context.resume && !m_resumeChecked.contains(index) &&
            NativePath::isPlainFile(m_outputs.at(index))) {
            m_resumeChecked.insert(index);
            m_resumeChecking.insert(index);
            job = new FileJob(m_checkContext, m_sources.at(index), m_outputs.at(index), nullptr,
                              QString(), this);
        } else {
            QString claimFailure;
            std::unique_ptr<OutputClaim> claim;
            if (!m_context.printOnly && !m_context.checkOnly)
                claim = claimOutput(index, &claimFailure);
            job = new FileJob(m_context, m_sources.at(index), m_outputs.at(index), std::move(claim),
                              claimFailure, this);
        }
        m_jobs.insert(index, job);
        m_running.append(index);
        connect(job, &FileJob::progressed, this, &ParallelRun::progressed);
        connect(job, &FileJob::turnWanted, this, [this, index] {
            m_waiting.insert(index);
            giveTurns();
        });
        connect(job, &FileJob::turnEnded, this, [this, index] { onTurnEnded(index); });
        connect(job, &FileJob::finished, this, [this, index] { onFileEnded(index); });
        job->start();
    }
    endIfIdle();
}

void ParallelRun::onFileEnded(int index)
{
    FileJob* job = m_jobs.take(index);
    m_running.removeOne(index);
    m_waiting.remove(index);
    m_inTurn.remove(index);
    m_behind.remove(index);
    giveTurns();
    // Its encoder runs are over, but their signals are still being delivered.
    job->deleteLater();
    FileResult result = job->result();
    // Its output stays locked while the run lives, so another run names around it.
    if (std::unique_ptr<OutputClaim> claim = job->takeClaim(); claim && claim->holds())
        m_placed.push_back(std::move(claim));
    if (result.status == FileResult::Status::Converted && job->output() != m_outputs.at(index)) {
        m_outputs[index] = job->output();
        const QStringList keys = OutputNaming::fileKeys(job->output());
        m_names.unite(QSet<QString>(keys.begin(), keys.end()));
    }
    if (m_resumeChecking.remove(index) && result.status != FileResult::Status::Stopped) {
        if (result.status != FileResult::Status::Good) {
            // Made again, and the file there replaced only once the new one has passed.
            m_again.append(index);
            return startNext();
        }
        result.status = FileResult::Status::Skipped;
        result.reason = QStringLiteral("good");
    }
    m_seen[index].reset();
    m_results[index] = result;
    m_ended.ended += 1;
    if (job->result().isFailure())
        m_ended.failed += 1;
    if (job->length() > 0) {
        m_ended.measured += 1;
        m_ended.measuredSeconds += job->length();
        m_ended.endedSeconds += job->length();
    }
    Q_EMIT fileEnded(index);
    startNext();
}

BatchTotals ParallelRun::totals() const
{
    BatchTotals t = m_ended;
    t.unmeasured = t.files - t.ended;
    for (int index : m_running) {
        const FileJob* job = m_jobs.value(index);
        if (job->length() <= 0)
            continue;
        t.measured += 1;
        t.unmeasured -= 1;
        t.measuredSeconds += job->length();
        t.runningSeconds += job->length();
        t.runningPosition += qMin(job->position(), job->length());
    }
    return t;
}
