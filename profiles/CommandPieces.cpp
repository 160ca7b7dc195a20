#include "profiles/CommandPieces.h"

#include "profiles/CommandLine.h"

QByteArray QuotedPath(const QString& path)
{
    return CommandLine::quoteArgument(path.toUtf8());
}

QByteArray CommandHead(const QString& encoderPath, const QString& sourcePath)
{
    return QuotedPath(encoderPath) + " -y -i " + QuotedPath(sourcePath);
}

QByteArray ChannelsOption(int channels)
{
    return " -ac " + QByteArray::number(qint64(channels) + 1);
}

QByteArray RateOption(qint64 bitrate, qint64 tolerance)
{
    return " -b " + QByteArray::number(bitrate) + "k -bt " + QByteArray::number(tolerance) + 'k';
}
