#include "contract/HandOff.h"

#include "contract/CStringEntry.h"
#include "contract/EngineProtocol.h"
#include "contract/FileTrust.h"
#include "contract/ProfileFile.h"

#include <QFileInfo>

HandOff HandOff::read(const QString& path)
{
    using namespace EngineProtocol;
    HandOff h;
    if (!QFileInfo(path).isFile()) {
        h.problem = QStringLiteral("no hand-off file %1").arg(path);
        return h;
    }
    if (!FileTrust::isTrusted(path, false, &h.problem)) {
        h.status = Status::Untrusted;
        return h;
    }
    const QString section = QLatin1String(kHandOffSection);
    h.window = ProfileFile::readInt(path, section, QLatin1String(kHandOffWindowKey), 0);
    if (h.window <= 0) {
        h.status = Status::NoWindow;
        h.problem = QStringLiteral("the hand-off file names no window");
        return h;
    }
    h.status = Status::Garbled;
    const QString mode =
        ProfileFile::readText(path, section, QLatin1String(kHandOffModeKey), QString());
    if (mode != QLatin1String("0") && mode != QLatin1String("1")) {
        h.problem = QStringLiteral("the hand-off file has no valid run mode");
        return h;
    }
    h.probe = mode == QLatin1String("1");
    // The encoded command is twice as long as the text; read it whole.
    const QByteArray encoded =
        ProfileFile::readText(path, section, QLatin1String(kHandOffCommandKey), QString(), 1 << 20)
            .toLatin1();
    if (encoded.isEmpty() || !CStringEntry::Decode(encoded, &h.command) ||
        h.command.trimmed().isEmpty()) {
        h.problem = QStringLiteral("the command in the hand-off file cannot be decoded");
        return h;
    }
    h.status = Status::Read;
    return h;
}

void HandOff::write(const QString& path, int window, const CStringEntry& encoder,
                    const QByteArray& command, bool probe)
{
    using namespace EngineProtocol;
    const QString section = QLatin1String(kHandOffSection);
    ProfileFile::writeText(path, section, QLatin1String(kHandOffWindowKey),
                           QString::number(window));
    ProfileFile::writeText(path, section, QLatin1String(kHandOffCommandKey),
                           QString::fromLatin1(encoder.Encode(command)));
    ProfileFile::writeText(path, section, QLatin1String(kHandOffModeKey),
                           probe ? QStringLiteral("1") : QStringLiteral("0"));
}
