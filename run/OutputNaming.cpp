#include "run/OutputNaming.h"

#include "app/PathSeparator.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace OutputNaming
{

namespace
{

struct TypeExtension {
    int outputType;
    const char* extension;
};

constexpr std::array<TypeExtension, 6> kExtensions{{
    {0, ".avi"},
    {1, ".mpg"},
    {2, ".wmv"},
    {3, ".mp3"},
    {4, ".mp4"},
    {5, ".3gp"},
}};

constexpr int k3gpType = 5;
constexpr int kFirst3gpp2Format = 2;
constexpr int kLast3gpp2Format = 3;

} // namespace

QString extension(int outputType, int videoFormat)
{
    if (outputType == k3gpType && videoFormat >= kFirst3gpp2Format &&
        videoFormat <= kLast3gpp2Format)
        return QStringLiteral(".3g2");
    for (const TypeExtension& entry : kExtensions) {
        if (entry.outputType == outputType)
            return QString::fromLatin1(entry.extension);
    }
    return QString();
}

QString baseName(const QString& sourcePath)
{
    const QString fileName =
        sourcePath.mid(sourcePath.lastIndexOf(QLatin1Char(kPathSeparator)) + 1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QString distinctOutputPath(const QString& outputFolder, const QString& baseName,
                           const QString& extension,
                           const std::function<bool(const QString&)>& isTaken)
{
    QString path = outputFolder + baseName + extension;
    for (int n = 2; isTaken(path); ++n)
        path = outputFolder + baseName + QStringLiteral(" (%1)").arg(n) + extension;
    return path;
}

QStringList fileKeys(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.absoluteDir().canonicalPath();
    QStringList keys{folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                                      : folder + QLatin1Char('/') + info.fileName()};
    const QString resolved = info.canonicalFilePath();
    if (!resolved.isEmpty() && resolved != keys.first())
        keys << resolved;
#ifdef Q_OS_WIN
    for (QString& key : keys)
        key = key.toLower();
#endif
    return keys;
}

} // namespace OutputNaming
