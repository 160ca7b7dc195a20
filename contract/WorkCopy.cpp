#include "contract/WorkCopy.h"

#include "contract/EncoderImage.h"

#include <QFile>

namespace WorkCopy
{

bool prepare(const QString& storedImage, const QString& workCopy)
{
    QFile::remove(workCopy);
    QFile source(storedImage);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QFile target(workCopy);
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
        return false;
    QByteArray bytes = source.readAll();
    EncoderImage::unscramble(reinterpret_cast<unsigned char*>(bytes.data()),
                             static_cast<std::size_t>(bytes.size()));
    const bool written = target.write(bytes) == bytes.size() && target.flush();
    target.close();
    if (!written || source.error() != QFileDevice::NoError) {
        // A truncated encoder would fail in odd ways later; better none at all.
        QFile::remove(workCopy);
        return false;
    }
    return true;
}

} // namespace WorkCopy
