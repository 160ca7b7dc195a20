#pragma once

#include "batch/FileJob.h"

#include <QByteArray>
#include <QString>

// One file's result as one line of JSON, for scripts:
// {"source": ..., "output": ..., "status": "converted" | "failed" | "stopped" | "printed",
//  "reason": ..., "seconds": ...}; reason is empty unless it failed or stopped, output null
// unless a file is there (or a printed command writes it).
QByteArray resultJsonLine(const QString& source, const QString& output, const FileResult& result);
