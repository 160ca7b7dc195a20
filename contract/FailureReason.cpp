// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/FailureReason.h"

#include "contract/NativeName.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

namespace FailureReason
{
namespace
{

// Longer encoder lines are cut here: a reason is read in a tooltip or on one terminal line.
constexpr qsizetype kMaxWordLetters = 300;

// Nothing means that the tag is no level at all, which readLine must tell apart from a level that
// rates as a note.
std::optional<Weight> levelWeight(const QByteArray& tag)
{
    if (tag == "panic" || tag == "fatal" || tag == "error")
        return Weight::Error;
    if (tag == "warning")
        return Weight::Warning;
    if (tag == "quiet" || tag == "info" || tag == "verbose" || tag == "debug" || tag == "trace")
        return Weight::Note;
    return std::nullopt;
}

// Most patterns must stand at the start of the message, and "\s" there makes any indented line a
// note. "time=" and "Avg QP" count anywhere in it.
bool isStatistics(const QString& message)
{
    static const QRegularExpression re(
        QStringLiteral("^(frame=|size=|video:\\d|Qavg:|kb/s:|Press \\[q\\]|Input #|Output #|"
                       "Stream mapping|Stream #|\\s)|\\btime=[-\\d]|\\bAvg QP\\b"));
    return re.match(message).hasMatch();
}

// Whole words only, in any case: "Error" matches, "errors" does not.
bool soundsLikeAnError(const QString& message)
{
    static const QRegularExpression re(
        QStringLiteral("\\b(error|invalid|failed|cannot|could not|unable|not found|no such|"
                       "denied|does not|not supported|unsupported|unknown|no space|read-only|"
                       "corrupt|missing|too large|too long)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(message).hasMatch();
}

// strerrordesc_np gives the untranslated English text, so the match does not depend on this
// program's locale. The comparison is case-sensitive and expects the encoder's words unchanged.
bool tellsWriteFailure(const QByteArray& message)
{
    return message.startsWith("Error writing trailer") ||
           message.startsWith("Error closing file") ||
           message.startsWith("av_interleaved_write_frame()") ||
           message.contains(strerrordesc_np(ENOSPC)) || message.contains(strerrordesc_np(EDQUOT)) ||
           message.contains(strerrordesc_np(EFBIG));
}

QString folderOf(const QString& outputPath)
{
    return QFileInfo(outputPath).absolutePath();
}

} // namespace

// Strips the line end, steps over component prefixes and takes out the first level tag. "[aac @
// 0x55] [error] bad frame" gives the line "[aac @ 0x55] bad frame", the message "bad frame" and
// the weight Error.
EncoderLine readLine(const QByteArray& raw)
{
    EncoderLine read;
    QByteArray line = raw;
    while (line.endsWith('\r') || line.endsWith('\n'))
        line.chop(1);
    // "[component @ 0x...] " prefixes, then the level tag when the encoder prints one.
    qsizetype messageStart = 0;
    std::optional<Weight> tagged;
    while (line.mid(messageStart).startsWith('[')) {
        const qsizetype close = line.indexOf("] ", messageStart);
        if (close < 0)
            break;
        const QByteArray tag = line.mid(messageStart + 1, close - messageStart - 1);
        // The tag is cut out of the line but messageStart stays, as the message now begins where
        // the tag stood.
        if ((tagged = levelWeight(tag))) {
            line.remove(messageStart, close + 2 - messageStart);
            break;
        }
        // A bracket that is neither a level nor a component, such as "[q] ", belongs to the
        // message.
        if (!tag.contains(" @ "))
            break;
        messageStart = close + 2;
    }
    read.line = line;
    read.message = line.mid(messageStart);
    if (tagged) {
        read.weight = *tagged;
        read.levelTagged = true;
        return read;
    }
    // Without a tag the words decide, and statistics are ruled out first because they may hold an
    // error word. An untagged line never rates as a warning.
    const QString message = QString::fromUtf8(read.message);
    if (!message.trimmed().isEmpty() && !isStatistics(message) && soundsLikeAnError(message))
        read.weight = Weight::Error;
    return read;
}

void LastWord::addLine(const QByteArray& raw)
{
    const EncoderLine read = readLine(raw);
    const QByteArray message = read.message.trimmed();
    if (message.isEmpty() || read.weight == Weight::Note)
        return;
    if (read.weight != Weight::Error)
        return;
    // ffmpeg's closing words repeat the error before them.
    if (message == "Conversion failed!")
        return;
    // A later error replaces the text, but a write failure once seen stays known, even when the
    // last error is about something else.
    m_error = message;
    m_writeFailed = m_writeFailed || tellsWriteFailure(message);
}

QString systemError(int errnum, const QString& outputPath)
{
    const QString folder = folderOf(outputPath);
    switch (errnum) {
    case ENOSPC:
        return QStringLiteral("no space left on the device for %1").arg(folder);
    case EDQUOT:
        return QStringLiteral("the disk quota for %1 is used up").arg(folder);
    case EROFS:
        return QStringLiteral("the folder %1 cannot be written: its device is read-only")
            .arg(folder);
    case EACCES:
    case EPERM:
        return QStringLiteral("the folder %1 cannot be written: permission denied").arg(folder);
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("the folder %1 does not exist").arg(folder);
    case EFBIG:
        return QStringLiteral("the output %1 is too large for its device").arg(outputPath);
    default:
        // Both values go in with one arg call, so a "%2" inside the path is not taken for a place
        // to fill.
        return QStringLiteral("the output %1 cannot be written: %2")
            .arg(outputPath, QString::fromUtf8(strerrordesc_np(errnum)).toLower());
    }
}

QString inUserPaths(QString text, const Facts& facts)
{
    // The names are replaced in list order, each in the result of the one before. An empty name is
    // skipped because replacing it would insert the path between all letters.
    for (const auto& [name, path] : facts.names) {
        if (!name.isEmpty())
            text.replace(name, path);
    }
    static const QRegularExpression descriptor(
        QStringLiteral("/proc/self/fd/\\d+|/dev/fd/\\d+|\\bpipe:\\d+"));
    return text.replace(descriptor, facts.sourcePath.isEmpty() ? QStringLiteral("the source")
                                                               : facts.sourcePath);
}

// Collects up to two causes, the system's error first and the encoder's words second, and puts the
// summary after them in parentheses. Without a cause the summary leads, with the measures in
// parentheses.
QString reason(const Facts& facts)
{
    // The paths are put in before the text is cut, so the cut cannot split a given name and leave
    // it unreplaced.
    QString word = inUserPaths(NativeName::toText(facts.encoderWord).trimmed(), facts);
    if (word.size() > kMaxWordLetters)
        word = word.left(kMaxWordLetters) + QStringLiteral("...");
    // An error of the folder itself outranks the guess from free space. With no folder error and
    // no encoder word, 65535 free bytes count as a full device and 65536 do not. The guess tests
    // the raw encoder word, since the one above may be cut.
    int system = facts.folderError;
    // A nearly full device explains a write that failed, or a run the encoder said nothing of.
    if (system == 0 && facts.freeBytes && *facts.freeBytes < kNearlyFullBytes &&
        (word.isEmpty() || tellsWriteFailure(facts.encoderWord.trimmed())))
        system = ENOSPC;
    QStringList causes;
    if (system != 0)
        causes << systemError(system, facts.outputPath);
    // The encoder's words, unless they only say what the system's already said.
    if (!word.isEmpty() && (system == 0 || !word.contains(QLatin1String(strerrordesc_np(system)))))
        causes << word;
    if (causes.isEmpty())
        return facts.measured.isEmpty()
                   ? facts.summary
                   : QStringLiteral("%1 (%2)").arg(facts.summary, facts.measured);
    const QString summary = facts.measured.isEmpty()
                                ? facts.summary
                                : QStringLiteral("%1: %2").arg(facts.summary, facts.measured);
    // For example "no space left on the device for /out (the encoder reported an error: 3 s)",
    // where "3 s" is the measured part.
    return QStringLiteral("%1 (%2)").arg(causes.join(QStringLiteral("; ")), summary);
}

} // namespace FailureReason
