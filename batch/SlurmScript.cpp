// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/SlurmScript.h"

#include "batch/ShellQuote.h"
#include "contract/NativePath.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace SlurmScript
{

// Prepares a batch run for Slurm and writes the shell script that submits it. The run's options
// are turned back into command-line words, the task count is fitted to the files and the cluster's
// array limit, and the script text is then built from a SlurmJob that holds such values. The same
// words serve both the array tasks and the check job, so both work on the same paths with the same
// settings.
QStringList runArguments(const BatchOptions& o, const QString& outputFolder)
{
    QStringList words;
    // An empty value drops the option with it; otherwise the next word would be taken as its
    // value.
    const auto add = [&words](const char* option, const QString& value) {
        if (!value.isEmpty())
            words << QLatin1String(option) << value;
    };
    if (o.recursive)
        words << QStringLiteral("-r");
    if (o.keepTree)
        words << QStringLiteral("--keep-tree");
    add("--type", o.profile.type);
    add("--format", o.copyStreams ? QStringLiteral("same") : o.profile.format);
    add("--fallback", o.fallbackText);
    add("--size", o.profile.size);
    // Tests whether a quality was set, not whether it is nonzero: a quality of 0 is still passed
    // on.
    if (o.profile.quality)
        add("--quality", QString::number(*o.profile.quality));
    if (o.profile.bitrate)
        add("--bitrate", QString::number(*o.profile.bitrate));
    add("--channels", o.profile.channels);
    add("--trim", o.trimText);
    if (o.json)
        words << QStringLiteral("--json");
    if (o.quiet)
        words << QStringLiteral("-q");
    add("-o", NativePath::absolute(outputFolder));
    // Paths that begin with a dash stay paths.
    words << QStringLiteral("--");
    for (const QString& path : o.paths)
        words << NativePath::absolute(path);
    return words;
}

int taskCount(int asked, int files, int maxArraySize)
{
    // Rounds up, so that a remainder gets a task: 25 files give (25 + 9) / 10 = 3 tasks.
    const int wanted = asked > 0 ? asked : (files + kFilesPerTask - 1) / kFilesPerTask;
    // The smallest limit wins: 50 tasks asked for 20 files become 20. The lower bound keeps the
    // range 1-N valid when there are no files.
    return std::max(1, std::min({wanted, files, maxArraySize - 1}));
}

int clusterMaxArraySize()
{
    QProcess scontrol;
    scontrol.start(QStringLiteral("scontrol"), {QStringLiteral("show"), QStringLiteral("config")});
    // False both when scontrol cannot be started and when it takes over ten seconds. The kill and
    // short wait keep a hung process from outliving this call.
    if (!scontrol.waitForFinished(10000)) {
        scontrol.kill();
        scontrol.waitForFinished(1000);
        return kDefaultMaxArraySize;
    }
    static const QRegularExpression line(QStringLiteral("^MaxArraySize\\s*=\\s*(\\d+)\\s*$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m =
        line.match(QString::fromLocal8Bit(scontrol.readAllStandardOutput()));
    const int size = m.hasMatch() ? m.captured(1).toInt() : 0;
    // A missing line or a number too large for int gives 0. A limit of 1 is refused too, as
    // indices stop at one less and none would be left.
    return size > 1 ? size : kDefaultMaxArraySize;
}

QString script(const SlurmJob& job)
{
    const QString program = shellQuoted(job.program);
    // Used twice for each task, as the CPUs it reserves and as its -j, so the two cannot drift
    // apart.
    const QString jobs = QString::number(job.jobs);
    // The words from runArguments() hold -- followed by the paths. The script therefore puts
    // --shard, --resume, -j and --check in front of them; behind, they would be read as paths.
    const QString run = shellCommandLine(job.arguments);
    const QString tasks = QString::number(job.tasks);
    QString text;
    // With set -e a failed sbatch ends the script at its assignment, so no check job is submitted
    // without an array to wait for.
    text += QStringLiteral("#!/bin/sh\n"
                           "# Converts %1 files with reelpress-batch in a Slurm job array of %2 "
                           "tasks, each on its\n"
                           "# share of the files, then checks every output in a job that waits "
                           "for the array.\n"
                           "# Submit it with: sh THIS-FILE  (again after an interruption: good "
                           "outputs are kept)\n"
                           "set -eu\n")
                .arg(job.files)
                .arg(tasks);
    text += QStringLiteral("logs=%1\n").arg(shellQuoted(job.logFolder));
    text += QStringLiteral("mkdir -p -- \"$logs\"\n");
    // The job scripts go to sbatch on standard input; their quoted delimiters keep the
    // shell here from expanding anything in them.
    text += QStringLiteral("array=$(sbatch --parsable --job-name=reelpress --array=1-%1 "
                           "--cpus-per-task=%2 \\\n"
                           "    --output=\"$logs/reelpress-%A_%a.log\" <<'END_OF_TASK'\n"
                           "#!/bin/sh\n"
                           "exec %3 --shard \"$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT\" "
                           "--resume -j %4 %5\n"
                           "END_OF_TASK\n"
                           ")\n")
                .arg(tasks, jobs, program, jobs, run);
    // sbatch --parsable may print the cluster after the number, as in 123;east. Cutting from the
    // first semicolon leaves 123, which the dependency below needs.
    text += QStringLiteral("array=${array%%;*}\n");
    text += QStringLiteral("check=$(sbatch --parsable --job-name=reelpress-check "
                           "--dependency=afterany:\"$array\" \\\n"
                           "    --output=\"$logs/reelpress-%j-check.log\" <<'END_OF_CHECK'\n"
                           "#!/bin/sh\n"
                           "exec %1 --check %2\n"
                           "END_OF_CHECK\n"
                           ")\n")
                .arg(program, run);
    text += QStringLiteral("echo \"reelpress: array job $array (%1 tasks), check job ${check%%;*}; "
                           "logs in $logs\"\n")
                .arg(tasks);
    return text;
}

} // namespace SlurmScript
