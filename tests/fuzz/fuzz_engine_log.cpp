// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's run log as the window reads a run's reason from it: any log text, and an
// entry the engine wrote read back.
#include "contract/EngineLog.h"
#include "tests/fuzz/FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

namespace
{

QString textFrom(FuzzedDataProvider* in, size_t most)
{
    const std::string bytes = in->ConsumeRandomLengthString(most);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const QString output = textFrom(&in, 200);
    EngineLog::RunEntry entry;
    entry.when = QDateTime::fromSecsSinceEpoch(in.ConsumeIntegralInRange<qint64>(0, 1LL << 34));
    entry.probe = in.ConsumeBool();
    for (size_t n = in.ConsumeIntegralInRange<size_t>(0, 4); n > 0; --n)
        entry.ran << textFrom(&in, 60);
    entry.ran << output;
    entry.source = textFrom(&in, 60);
    for (size_t n = in.ConsumeIntegralInRange<size_t>(0, 3); n > 0; --n)
        entry.adapted << textFrom(&in, 60);
    entry.result = textFrom(&in, 100);
    if (in.ConsumeBool()) {
        entry.encoderLines = QList<QByteArray>();
        for (size_t n = in.ConsumeIntegralInRange<size_t>(0, 3); n > 0; --n)
            *entry.encoderLines << textFrom(&in, 60).toUtf8();
    }
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QByteArray log(rest.data(), qsizetype(rest.size()));

    // Any text: a reason is one line.
    if (const std::optional<QString> reason = EngineLog::reasonIn(log, output))
        FUZZ_CHECK(!reason->contains(QLatin1Char('\n')));

    // The entry of the run that wrote the output gives its result, on one line.
    const QByteArray written = EngineLog::runEntry(entry);
    FUZZ_CHECK(written.endsWith("\n\n") && written.indexOf("\n\n") == written.size() - 2);
    QString expected = entry.result;
    expected.replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"));
    FUZZ_CHECK(EngineLog::reasonIn(written, output) == expected);
    const QByteArray notRun = EngineLog::notRunEntry(entry.when, entry.result);
    FUZZ_CHECK(EngineLog::reasonIn(notRun + written, output) == expected);
    return 0;
}
