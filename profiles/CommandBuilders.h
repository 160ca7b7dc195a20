// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

struct ConversionSettings;
struct JobRow;

// Engine command texts as UTF-8 bytes: the quoted encoder path, " -y -i ", the quoted
// source path, the job's trim, the options of the output type and the quoted output path.
// Each builder is a pure function of its arguments.

QByteArray BuildAviCommand(const ConversionSettings& settings, const JobRow& row,
                           const QString& encoderPath, const QString& sourcePath,
                           const QString& outputPath);
QByteArray BuildMpegCommand(const ConversionSettings& settings, const JobRow& row,
                            const QString& encoderPath, const QString& sourcePath,
                            const QString& outputPath);
QByteArray BuildWmvCommand(const ConversionSettings& settings, const JobRow& row,
                           const QString& encoderPath, const QString& sourcePath,
                           const QString& outputPath);
QByteArray BuildMp3Command(const ConversionSettings& settings, const JobRow& row,
                           const QString& encoderPath, const QString& sourcePath,
                           const QString& outputPath);
// Empty for a device format or PSP frame size the MP4 presets do not list.
QByteArray BuildMp4Command(const ConversionSettings& settings, const JobRow& row,
                           const QString& encoderPath, const QString& sourcePath,
                           const QString& outputPath);
QByteArray Build3gpCommand(const ConversionSettings& settings, const JobRow& row,
                           const QString& encoderPath, const QString& sourcePath,
                           const QString& outputPath);

// The builder of settings.outputType; empty for an output type outside 0..5.
QByteArray buildConversionCommand(const ConversionSettings& settings, const JobRow& row,
                                  const QString& encoderPath, const QString& sourcePath,
                                  const QString& outputPath);
