// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder command read into its parts and rendered back.
#include "contract/CommandLine.h"
#include "contract/EncoderCommand.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>

namespace
{

bool sameParts(const EncoderCommand& a, const EncoderCommand& b)
{
    return a.encoder == b.encoder && a.inputOptions == b.inputOptions && a.input == b.input &&
           a.outputOptions == b.outputOptions && a.output == b.output;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    QString why;
    const EncoderCommand command = EncoderCommand::parse(text, &why);
    const QList<QByteArray> words = CommandLine::splitCommandLine(text);
    QString whyOfWords;
    const EncoderCommand ofWords = EncoderCommand::fromWords(words, &whyOfWords);
    FUZZ_CHECK(why == whyOfWords);
    if (!why.isEmpty())
        return 0;
    FUZZ_CHECK(sameParts(command, ofWords));
    // A whole command is its words: the encoder, then its arguments, nothing lost or added.
    FUZZ_CHECK(QList<QByteArray>{command.encoder} + command.arguments() == words);
    FUZZ_CHECK(!command.input.isEmpty() && !command.output.isEmpty());

    // Rendered back, it reads as the same command, and renders the same text again.
    const QByteArray rendered = command.render();
    QString whyAgain;
    const EncoderCommand again = EncoderCommand::parse(rendered, &whyAgain);
    FUZZ_CHECK(whyAgain.isEmpty());
    FUZZ_CHECK(sameParts(command, again));
    FUZZ_CHECK(again.render() == rendered);
    return 0;
}
