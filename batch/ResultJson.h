#pragma once

#include "batch/FileJob.h"

#include <QByteArray>
#include <QString>

// One file's result as one line of JSON, for scripts:
// {"source": ..., "output": ..., "status": "converted" | "failed" | "stopped" | "printed",
//  "reason": ..., "seconds": ...}; reason is empty unless it failed or stopped.
QByteArray resultJsonLine(const QString& source, const QString& output, const FileResult& result);
