// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The profile file read, written and read again: the written key reads back, every other key
// reads as before, and a second write of the same value changes no byte.
#include "contract/ProfileFile.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QFile>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

namespace
{

const QTemporaryDir& folder()
{
    static const QTemporaryDir dir;
    return dir;
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Section and key names as programs write them: a few letters, digits and blanks.
QString nameFrom(FuzzedDataProvider* in)
{
    static const char kLetters[] = "CcWwMmKk01 _";
    QString name;
    const size_t length = in->ConsumeIntegralInRange<size_t>(1, 4);
    for (size_t i = 0; i < length; ++i)
        name += QLatin1Char(kLetters[in->ConsumeIntegralInRange<size_t>(0, sizeof kLetters - 2)]);
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FUZZ_CHECK(folder().isValid());
    FuzzedDataProvider in(data, size);
    const QString section = nameFrom(&in);
    const QString key = nameFrom(&in);
    const QString otherSection = nameFrom(&in);
    const QString otherKey = nameFrom(&in);
    const std::string valueBytes = in.ConsumeRandomLengthString(300);
    const std::string fileBytes = in.ConsumeRemainingBytesAsString();
    const QString value = QString::fromUtf8(valueBytes.data(), qsizetype(valueBytes.size()));
    const QByteArray contents(fileBytes.data(), qsizetype(fileBytes.size()));

    const QString path = folder().filePath(QStringLiteral("option.ini"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(contents) == contents.size());
    }
    FUZZ_CHECK(ProfileFile::valueIn(contents, section, key) ==
               ProfileFile::valueIn(contentsOf(path), section, key));
    const auto otherBefore = ProfileFile::valueIn(contents, otherSection, otherKey);
    ProfileFile::readInt(path, section, key, 7);

    const bool written = ProfileFile::writeText(path, section, key, value);
    const bool breaks = value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
    FUZZ_CHECK(written != breaks);
    if (!written) {
        FUZZ_CHECK(contentsOf(path) == contents);
        return 0;
    }
    const QByteArray after = contentsOf(path);
    // A value is read trimmed and without matching outer quotes: only such a value reads back
    // exactly as written.
    const QString trimmed = value.trimmed();
    const bool quoted =
        trimmed.size() >= 2 &&
        (trimmed.front() == QLatin1Char('"') || trimmed.front() == QLatin1Char('\'')) &&
        trimmed.back() == trimmed.front();
    const auto back = ProfileFile::valueIn(after, section, key);
    FUZZ_CHECK(back.has_value());
    if (!quoted)
        FUZZ_CHECK(QString::fromUtf8(*back) == trimmed);
    FUZZ_CHECK(ProfileFile::readText(path, section, key, QString(), 1 << 20) ==
               QString::fromUtf8(*back));

    const bool sameKey =
        section.trimmed().compare(otherSection.trimmed(), Qt::CaseInsensitive) == 0 &&
        key.trimmed().compare(otherKey.trimmed(), Qt::CaseInsensitive) == 0;
    if (!sameKey)
        FUZZ_CHECK(ProfileFile::valueIn(after, otherSection, otherKey) == otherBefore);

    FUZZ_CHECK(ProfileFile::writeText(path, section, key, value));
    FUZZ_CHECK(contentsOf(path) == after);
    return 0;
}
