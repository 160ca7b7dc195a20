// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/ResultJson.h"

#include "contract/NativeName.h"
#include "contract/NativePath.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace
{

// Turns one FileResult into a JSON object on a line of its own. The public function decides
// whether an output name may be given, fills the keys that each line has, then adds those that
// apply to some results only. The helper here supplies the status words, which are part of the
// format that scripts read.
QString statusName(FileResult::Status status)
{
    switch (status) {
    case FileResult::Status::Converted:
        return QStringLiteral("converted");
    case FileResult::Status::Printed:
        return QStringLiteral("printed");
    case FileResult::Status::Failed:
        return QStringLiteral("failed");
    case FileResult::Status::Stopped:
        return QStringLiteral("stopped");
    case FileResult::Status::Good:
        return QStringLiteral("good");
    case FileResult::Status::Broken:
        return QStringLiteral("broken");
    case FileResult::Status::Skipped:
        return QStringLiteral("skipped");
    case FileResult::Status::Unfinished:
        return QStringLiteral("unfinished");
    case FileResult::Status::Refused:
        return QStringLiteral("refused");
    }
    // Reached only by a value outside the cases above; the line then carries an empty status.
    return QString();
}

} // namespace

QByteArray resultJsonLine(const QString& source, const QString& output, const FileResult& result)
{
    // A printed command names an output that need not exist yet. A broken output that was not
    // removed may still be absent, so the disk is asked, and for that status alone.
    const bool written = result.status == FileResult::Status::Converted ||
                         result.status == FileResult::Status::Printed ||
                         result.status == FileResult::Status::Good ||
                         result.status == FileResult::Status::Skipped ||
                         (result.status == FileResult::Status::Broken && !result.removed &&
                          NativePath::exists(output));
    // QJsonObject keeps its keys sorted, so output comes before source whatever the order here.
    // Seconds are rounded to tenths: 12.34 becomes 123.4, then 123, then 12.3.
    QJsonObject object{
        {QStringLiteral("source"), NativeName::shown(source)},
        {QStringLiteral("output"), written ? QJsonValue(NativeName::shown(output)) : QJsonValue()},
        {QStringLiteral("status"), statusName(result.status)},
        {QStringLiteral("reason"), NativeName::shown(result.reason)},
        {QStringLiteral("seconds"), std::round(result.seconds * 10) / 10},
    };
    if (!result.trim.isEmpty())
        object.insert(QStringLiteral("trim"), result.trim);
    if (!result.fallback.isEmpty())
        object.insert(QStringLiteral("fallback"), result.fallback);
    if (result.status == FileResult::Status::Broken)
        object.insert(QStringLiteral("removed"), result.removed);
    // Compact form has no line breaks and those inside strings are escaped, so this newline ends
    // the record.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}
