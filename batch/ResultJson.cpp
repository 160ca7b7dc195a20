#include "batch/ResultJson.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace
{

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
    }
    return QString();
}

} // namespace

QByteArray resultJsonLine(const QString& source, const QString& output, const FileResult& result)
{
    const bool written = result.status == FileResult::Status::Converted ||
                         result.status == FileResult::Status::Printed;
    const QJsonObject object{
        {QStringLiteral("source"), source},
        {QStringLiteral("output"), written ? QJsonValue(output) : QJsonValue()},
        {QStringLiteral("status"), statusName(result.status)},
        {QStringLiteral("reason"), result.reason},
        {QStringLiteral("seconds"), std::round(result.seconds * 10) / 10},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}
