// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-off file as the engine reads it, the decoding of its command, and the window's
// writing read back.
#include "contract/CStringEntry.h"
#include "contract/HandOff.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QByteArray>
#include <QDir>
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

void writePrivate(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    FUZZ_CHECK(file.write(contents) == contents.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FUZZ_CHECK(folder().isValid());
    FuzzedDataProvider in(data, size);
    const bool probe = in.ConsumeBool();
    const int window = in.ConsumeIntegral<int>();
    const std::string commandBytes = in.ConsumeRandomLengthString(4096);
    const std::string fileBytes = in.ConsumeRemainingBytesAsString();
    const QByteArray contents(fileBytes.data(), qsizetype(fileBytes.size()));

    // Decoding is the exact reverse of encoding, and takes nothing encoding cannot make.
    const QByteArray command(commandBytes.data(), qsizetype(commandBytes.size()));
    const CStringEntry entry;
    QByteArray decoded;
    FUZZ_CHECK(CStringEntry::Decode(entry.Encode(command), &decoded) && decoded == command);
    if (CStringEntry::Decode(contents, &decoded))
        FUZZ_CHECK(entry.Encode(decoded) == contents);

    // Any file: what is read is a usable job or a reason.
    const QString path = folder().filePath(QStringLiteral("kodexx.ini"));
    writePrivate(path, contents);
    const HandOff read = HandOff::read(path);
    if (read.status == HandOff::Status::Read) {
        FUZZ_CHECK(read.window > 0);
        FUZZ_CHECK(!read.command.trimmed().isEmpty() && !read.command.contains('\0'));
        FUZZ_CHECK(read.problem.isEmpty());
    } else {
        FUZZ_CHECK(!read.problem.isEmpty());
    }

    // What the window writes into that file, the engine reads back as it was written.
    if (!HandOff::write(path, window, entry, command, probe))
        return 0;
    const HandOff back = HandOff::read(path);
    if (window <= 0 || command.trimmed().isEmpty() || command.contains('\0'))
        return 0;
    FUZZ_CHECK(back.status == HandOff::Status::Read);
    FUZZ_CHECK(back.window == window);
    FUZZ_CHECK(back.command == command);
    FUZZ_CHECK(back.probe == probe);
    return 0;
}
