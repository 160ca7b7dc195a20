// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder's log lines about its input, which carry whatever the source file says of
// itself, and the source facts they give the adaptation of a designed command.
#include "contract/EncoderCommand.h"
#include "engine/EncoderReport.h"
#include "engine/OptionAdaptation.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{

bool positive(const std::optional<double>& value)
{
    return !value || (std::isfinite(*value) && *value > 0);
}

const QList<EncoderCommand>& designedCommands()
{
    static const QList<EncoderCommand> commands = [] {
        QList<EncoderCommand> list;
        for (const char* text :
             {"\"/e\" -y -i \"/s.flv\" -f mp4 -vcodec libx264 -level 13 -s 320x240 -r 29.97 "
              "-coder 1 -acodec libfaac \"/o.mp4\"",
              "\"/e\" -y -i \"/s.flv\" -vcodec wmv2 -s 321x241 \"/o.wmv\"",
              "\"/e\" -y -i \"/s.flv\" -f 3gp -vcodec h263 -acodec libamr_nb \"/o.3gp\"",
              "\"/e\" -y -i \"/s.flv\" -vcodec mpeg1video \"/o.mpg\"",
              // A level checked against the source's own size.
              "\"/e\" -y -i \"/s.flv\" -f mp4 -vcodec libx264 -level 13 -coder 0 \"/o.mp4\""}) {
            QString why;
            list << EncoderCommand::parse(text, &why);
            FUZZ_CHECK(why.isEmpty());
        }
        return list;
    }();
    return commands;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray log(reinterpret_cast<const char*>(data), qsizetype(size));
    EncoderReport report;
    for (const QByteArray& line : log.split('\n')) {
        report.addLine(line);
        EncoderReport::parseDuration(line);
        EncoderReport::parseVideoSize(line);
        EncoderReport::parseFrameRate(line);
        EncoderReport::parseSampleAspect(line);
    }
    FUZZ_CHECK(report.lastLines().size() <= EncoderReport::kKeptLines);
    if (report.inputSeconds())
        FUZZ_CHECK(std::isfinite(*report.inputSeconds()) && *report.inputSeconds() >= 0);
    if (report.inputVideoSize())
        FUZZ_CHECK(report.inputVideoSize()->width > 0 && report.inputVideoSize()->height > 0);
    FUZZ_CHECK(positive(report.inputFrameRate()));
    FUZZ_CHECK(positive(report.inputSampleAspect()));

    // Whatever the source says of itself, adapting a designed command stays sound.
    const OptionAdaptation::SourceFacts facts = report.sourceFacts();
    for (const EncoderCommand& command : designedCommands()) {
        const OptionAdaptation::Adapted adapted =
            OptionAdaptation::adapt(command, {"aac", "libx264"}, facts);
        FUZZ_CHECK(adapted.command.input == command.input);
        FUZZ_CHECK(adapted.command.output == command.output);
    }
    return 0;
}
