// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// How a job's output file is named: the source's base name with the output's extension,
// in the output folder.
namespace OutputNaming
{

// The file name after the last path separator (the whole path when there is none), cut
// before its last dot (whole when it has none, or only a leading one: ".flv" is a hidden
// file's name, and its output ".flv.avi" stays hidden and keeps that name).
QString baseName(const QString& sourcePath);

// outputFolder + baseName + extension; when isTaken refuses that path, the first of
// "baseName (2)extension", "baseName (3)extension", ... it accepts; nothing once
// OutputClaim::kMaxNumber names were refused (OutputClaim::noFreeName says so).
std::optional<QString> distinctOutputPath(const QString& outputFolder, const QString& baseName,
                                          const QString& extension,
                                          const std::function<bool(const QString&)>& isTaken);

// The names under which the file at a path is known, for telling whether two paths name
// one file: the path with its folder resolved, and the file's own resolved path when it
// exists (a link and its target are one file). Without regard to case on Windows.
QStringList fileKeys(const QString& path);

} // namespace OutputNaming
