// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's rules for the commands it runs, and its adaptation of the accepted ones to the
// installed encoder and a source of any size: an accepted command reads one input and writes
// one output, before and after the adaptation.
#include "contract/CommandLine.h"
#include "contract/EncoderCommand.h"
#include "engine/CommandRules.h"
#include "engine/OptionAdaptation.h"
#include "tests/fuzz/FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

namespace
{

// The files the encoder itself would take from these arguments: "-i" names an input, a word
// that is neither an option nor an option's value names an output.
void checkOneInputOneOutput(const QList<QByteArray>& arguments)
{
    int inputs = 0;
    int outputs = 0;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray& word = arguments.at(i);
        if (word == "-i") {
            ++inputs;
            ++i;
        } else if (word.size() > 1 && word.startsWith('-')) {
            if (!EncoderCommand::isSwitch(word))
                ++i;
        } else {
            ++outputs;
        }
    }
    FUZZ_CHECK(inputs == 1);
    FUZZ_CHECK(outputs == 1);
    FUZZ_CHECK(arguments.last() != "-i" && !arguments.last().startsWith('-'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const bool probe = in.ConsumeBool();
    QSet<QByteArray> encoders;
    for (const char* name : {"aac", "libopencore_amrnb", "libxvid", "libx264", "h263", "mpeg4"}) {
        if (in.ConsumeBool())
            encoders << name;
    }
    OptionAdaptation::SourceFacts source;
    if (in.ConsumeBool())
        source.size = FrameSize{in.ConsumeIntegral<int>(), in.ConsumeIntegral<int>()};
    if (in.ConsumeBool())
        source.frameRate = in.ConsumeFloatingPoint<double>();
    if (in.ConsumeBool())
        source.sampleAspect = in.ConsumeFloatingPoint<double>();
    const std::string rest = in.ConsumeRemainingBytesAsString();

    QString why;
    const EncoderCommand command =
        EncoderCommand::parse(QByteArray(rest.data(), qsizetype(rest.size())), &why);
    if (!why.isEmpty() || !CommandRules::refusal(command, probe).isEmpty())
        return 0;
    checkOneInputOneOutput(command.arguments());
    FUZZ_CHECK(command.input.startsWith('/') && command.output.startsWith('/'));

    const OptionAdaptation::Adapted adapted = OptionAdaptation::adapt(command, encoders, source);
    checkOneInputOneOutput(adapted.command.arguments());
    FUZZ_CHECK(adapted.command.input == command.input);
    FUZZ_CHECK(adapted.command.output == command.output);
    // The adaptation writes only what the rules let the engine run.
    FUZZ_CHECK(CommandRules::refusal(adapted.command, probe).isEmpty());
    // Every frame size it writes is one the encoder can take.
    QList<QByteArray> givenSizes;
    for (const EncoderOption& option : command.outputOptions) {
        if (option.name == "-s")
            givenSizes << option.value;
    }
    for (const EncoderOption& option : adapted.command.outputOptions) {
        if (option.name == "-s" && !givenSizes.contains(option.value)) {
            const std::optional<FrameSize> frame = parseFrameSize(option.value);
            FUZZ_CHECK(frame && frame->width > 0 && frame->height > 0);
        }
    }
    return 0;
}
