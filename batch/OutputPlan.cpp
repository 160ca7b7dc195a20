// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/OutputPlan.h"

#include "profiles/ProfileCatalogue.h"
#include "run/OutputNaming.h"

#include <QSet>

#include <algorithm>

// Names a batch's outputs in one pass over its sources. A set of file keys first takes in the
// sources, then the outputs as they are chosen, so each name is tested against what came before
// it. The single-folder form repeats its folder once per source and leaves the work to the other.
QStringList plannedOutputs(const QStringList& sources, const QString& outputFolder, int outputType,
                           int videoFormat)
{
    return plannedOutputs(sources, QStringList(sources.size(), outputFolder), outputType,
                          videoFormat);
}

QStringList plannedOutputs(const QStringList& sources, const QStringList& outputFolders,
                           int outputType, int videoFormat)
{
    QSet<QString> taken;
    // Every source goes in before the first output is named, so an output cannot take the name of
    // a source further down the list.
    for (const QString& source : sources) {
        for (const QString& key : OutputNaming::fileKeys(source))
            taken.insert(key);
    }
    const auto isTaken = [&taken](const QString& path) {
        const QStringList keys = OutputNaming::fileKeys(path);
        return std::any_of(keys.begin(), keys.end(),
                           [&taken](const QString& key) { return taken.contains(key); });
    };
    const QString extension = ProfileCatalogue::outputExtension(outputType, videoFormat);
    QStringList outputs;
    for (int index = 0; index < sources.size(); ++index) {
        const QString& source = sources.at(index);
        const QString output =
            OutputNaming::distinctOutputPath(outputFolders.at(index),
                                             OutputNaming::baseName(source), extension, isTaken)
                .value_or(QString());
        if (!output.isEmpty()) {
            for (const QString& key : OutputNaming::fileKeys(output))
                taken.insert(key);
        }
        // An empty output is appended too: callers match outputs to sources by index.
        outputs << output;
    }
    return outputs;
}
