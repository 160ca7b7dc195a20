// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/CommandBuilders.h"

#include "profiles/ConversionSettings.h"
#include "profiles/ProfileCatalogue.h"

#include <array>

namespace
{

using Builder = QByteArray (*)(const ConversionSettings&, const JobRow&, const QString&,
                               const QString&, const QString&);

struct TypeBuilder {
    ProfileCatalogue::OutputType type;
    Builder build;
};

// The size must match the entries: one too many does not compile, while one too few leaves a null
// builder at the end.
const std::array<TypeBuilder, 6> kBuilders{{
    {ProfileCatalogue::Avi, BuildAviCommand},
    {ProfileCatalogue::Mpeg, BuildMpegCommand},
    {ProfileCatalogue::Wmv, BuildWmvCommand},
    {ProfileCatalogue::Mp3, BuildMp3Command},
    {ProfileCatalogue::Mp4, BuildMp4Command},
    {ProfileCatalogue::ThreeGp, Build3gpCommand},
}};

} // namespace

QByteArray buildConversionCommand(const ConversionSettings& settings, const JobRow& row,
                                  const QString& encoderPath, const QString& sourcePath,
                                  const QString& outputPath)
{
    // Looked up by the stored type and not by position, so the order of the table does not matter.
    for (const TypeBuilder& entry : kBuilders) {
        if (entry.type == settings.outputType)
            return entry.build(settings, row, encoderPath, sourcePath, outputPath);
    }
    // A type with no entry gives an empty command, which callers must tell apart from one that can
    // be run.
    return {};
}
