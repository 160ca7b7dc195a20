// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/BatchOptions.h"

#include <QString>
#include <QStringList>

// The script --slurm-script prints: run with sh on a login node, it submits the run as a
// Slurm job array whose tasks are reelpress-batch itself, each on its --shard of the files
// with --resume, and the --check of every output as a job that starts once the array has
// ended, however its tasks ended.
struct SlurmJob {
    QString program;       // reelpress-batch, absolute
    QStringList arguments; // the run's own options and paths, absolute
    int files = 0;
    int tasks = 1;
    int jobs = 1;      // files at a time in each task, its CPUs
    QString logFolder; // absolute; the script makes it
};

namespace SlurmScript
{

// Files per task when --shard-count is not given: enough that starting a task is small
// against its work, few enough that the tasks spread.
inline constexpr int kFilesPerTask = 10;
// Slurm's own default, for a cluster that does not tell its own.
inline constexpr int kDefaultMaxArraySize = 1001;

// The options and paths of a run as its tasks repeat them: paths made absolute, the job
// script's own options left out.
QStringList runArguments(const BatchOptions& options, const QString& outputFolder);

// How many tasks share files: the count asked for (or one per kFilesPerTask files), never
// more than the files, nor than an array of the cluster's indices 1 to maxArraySize - 1.
int taskCount(int asked, int files, int maxArraySize);

// The cluster's MaxArraySize, as scontrol tells it; kDefaultMaxArraySize when it cannot.
int clusterMaxArraySize();

QString script(const SlurmJob& job);

} // namespace SlurmScript
