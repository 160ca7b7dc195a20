#include "batch/OutputPlan.h"

#include "profiles/ProfileCatalogue.h"
#include "run/OutputNaming.h"

#include <QSet>

#include <algorithm>

QStringList plannedOutputs(const QStringList& sources, const QString& outputFolder, int outputType,
                           int videoFormat)
{
    QSet<QString> taken;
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
    for (const QString& source : sources) {
        const QString output = OutputNaming::distinctOutputPath(
            outputFolder, OutputNaming::baseName(source), extension, isTaken);
        for (const QString& key : OutputNaming::fileKeys(output))
            taken.insert(key);
        outputs << output;
    }
    return outputs;
}
