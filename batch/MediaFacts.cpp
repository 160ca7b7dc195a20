#include "batch/MediaFacts.h"

#include "engine/RunOutcome.h"

#include <QRegularExpression>

MediaFacts streamsOfReading(const QList<QByteArray>& lastLines)
{
    static const QRegularExpression streamLine(
        QStringLiteral("^\\s+Stream #\\d+:\\d+\\S*: (Video|Audio): ([A-Za-z0-9_]+)"));
    static const QRegularExpression audioShape(QStringLiteral(", (\\d+) Hz, ([^,]+),"));
    static const QRegularExpression sizes(QStringLiteral("^video:(\\d+)kB audio:(\\d+)kB"));
    static const QRegularExpression reached(
        QStringLiteral("^(?:frame=|size=).* time=(\\d+):(\\d\\d):(\\d\\d(?:\\.\\d+)?) "));
    MediaFacts facts;
    bool inOutput = false;
    std::optional<int> videoKb;
    std::optional<int> audioKb;
    for (const QByteArray& bytes : lastLines) {
        const QString line = QString::fromUtf8(bytes);
        if (line.startsWith(QLatin1String("Output #"))) {
            inOutput = true;
            continue;
        }
        if (!line.startsWith(QLatin1Char(' ')))
            inOutput = false;
        if (const QRegularExpressionMatch m = reached.match(line); m.hasMatch())
            // Counted in double: hours of any length cannot overflow.
            facts.contentSeconds = m.captured(1).toDouble() * 3600 + m.captured(2).toDouble() * 60 +
                                   m.captured(3).toDouble();
        if (const QRegularExpressionMatch m = sizes.match(line); m.hasMatch()) {
            videoKb = m.captured(1).toInt();
            audioKb = m.captured(2).toInt();
        }
        if (!inOutput)
            continue;
        const QRegularExpressionMatch stream = streamLine.match(line);
        if (!stream.hasMatch())
            continue;
        if (stream.captured(1) == QLatin1String("Video") && facts.videoCodec.isEmpty()) {
            facts.videoCodec = stream.captured(2);
        } else if (stream.captured(1) == QLatin1String("Audio") && facts.audioCodec.isEmpty()) {
            facts.audioCodec = stream.captured(2);
            if (const QRegularExpressionMatch shape = audioShape.match(line); shape.hasMatch()) {
                facts.audioRate = shape.captured(1).toInt();
                facts.audioChannels = shape.captured(2).trimmed();
            }
        }
    }
    // A stream that held no data is none.
    if (videoKb && *videoKb == 0)
        facts.videoCodec.clear();
    if (audioKb && *audioKb == 0)
        facts.audioCodec.clear();
    return facts;
}

QString outputProblem(const MediaFacts& source, const MediaFacts& output, double expectedSeconds,
                      bool videoWanted)
{
    if (videoWanted && !source.videoCodec.isEmpty() && output.videoCodec.isEmpty())
        return QStringLiteral("the output has no video");
    if (!source.audioCodec.isEmpty() && output.audioCodec.isEmpty())
        return QStringLiteral("the output has no sound");
    if (!output.contentSeconds || *output.contentSeconds <= 0)
        return QStringLiteral("the output holds nothing to play");
    if (!RunOutcomes::aboutAsLong(*output.contentSeconds, expectedSeconds))
        return QStringLiteral("the output is %1 s long; expected %2 s")
            .arg(*output.contentSeconds, 0, 'f', 2)
            .arg(expectedSeconds, 0, 'f', 2);
    return QString();
}
