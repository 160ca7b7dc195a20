#include "profiles/CommandBuilders.h"

#include "profiles/ConversionSettings.h"

#include <iterator>

namespace
{

using Builder = QByteArray (*)(const ConversionSettings&, const JobRow&, const QString&,
                               const QString&, const QString&);

// By output type index.
const Builder kBuilders[] = {BuildAviCommand, BuildMpegCommand, BuildWmvCommand,
                             BuildMp3Command, BuildMp4Command,  Build3gpCommand};

} // namespace

QByteArray BuildConversionCommand(const ConversionSettings& settings, const JobRow& row,
                                  const QString& encoderPath, const QString& sourcePath,
                                  const QString& outputPath)
{
    if (settings.outputType < 0 || size_t(settings.outputType) >= std::size(kBuilders))
        return {};
    return kBuilders[settings.outputType](settings, row, encoderPath, sourcePath, outputPath);
}
