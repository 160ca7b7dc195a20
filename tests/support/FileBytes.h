// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// A file's whole contents, for tests that lay files down and read them back.

// Empty when the file cannot be read.
QByteArray readFile(const QString& path);
// Replaces the file's contents; a failed open or short write fails the running test.
void writeFile(const QString& path, const QByteArray& bytes);
