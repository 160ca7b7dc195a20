// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/EncoderCommand.h"

#include "contract/CommandLine.h"
#include "contract/NativeName.h"

namespace
{

const QByteArray kInputOption = "-i";

bool isOptionName(const QByteArray& word)
{
    // A lone "-" is not an option name, so it can stand as the output.
    return word.size() > 1 && word.startsWith('-');
}

QString text(const QByteArray& word)
{
    return NativeName::toText(word);
}

QByteArray bareOrQuoted(const QByteArray& word)
{
    // An empty word needs quotes or a later split would lose it. Backslashes alone need none,
    // being literal unless a quote follows.
    if (word.isEmpty() || word.contains(' ') || word.contains('\t') || word.contains('"'))
        return CommandLine::quoteArgument(word);
    return word;
}

void appendWords(QList<QByteArray>* words, const EncoderOption& option)
{
    *words << option.name;
    // hasValue decides, not an empty value: an option given "" must keep that word, or the next
    // word would take its place.
    if (option.hasValue)
        *words << option.value;
}

// What follows the output: options of a second output, or a second output itself.
QString afterOutput(const QList<QByteArray>& words, qsizetype from, const QByteArray& output)
{
    for (qsizetype i = from; i < words.size(); ++i) {
        const QByteArray& word = words.at(i);
        if (!isOptionName(word))
            return QStringLiteral("the command names a second output %1 after %2")
                .arg(text(word), text(output));
        // Steps over the option's value so it is not taken for an output: in "-b 200k b.mp4" the
        // second output is b.mp4, not 200k.
        if (!EncoderCommand::isSwitch(word))
            ++i;
    }
    return QStringLiteral("options follow the output %1").arg(text(output));
}

} // namespace

qsizetype EncoderOptions::lastOf(const QList<QByteArray>& names) const
{
    // Searched from the back, so a repeated option is found at its last place.
    for (qsizetype i = size() - 1; i >= 0; --i) {
        if (names.contains(at(i).name))
            return i;
    }
    return -1;
}

// Empty for an absent option, a switch and an empty value alike; lastOf tells whether the option
// is there at all.
QByteArray EncoderOptions::valueOf(const QList<QByteArray>& names) const
{
    const qsizetype at = lastOf(names);
    // The local index hides the member at(), hence this->.
    return at >= 0 ? this->at(at).value : QByteArray();
}

QList<QByteArray> EncoderOptions::words() const
{
    QList<QByteArray> list;
    for (const EncoderOption& option : *this)
        appendWords(&list, option);
    return list;
}

// A name outside this list is taken to have a value. A switch that is not listed would therefore
// swallow the word after it, even the output.
bool EncoderCommand::isSwitch(const QByteArray& name)
{
    static const QList<QByteArray> kSwitches{
        "-y",     "-n",       "-vn",    "-an",       "-sn",          "-dn",     "-nostdin",
        "-stdin", "-nostats", "-stats", "-shortest", "-hide_banner", "-copyts", "-re"};
    return kSwitches.contains(name);
}

EncoderCommand EncoderCommand::parse(const QByteArray& text, QString* why)
{
    const CommandLine::SplitText split = CommandLine::splitWithGaps(text);
    // The gaps are attached even when parsing failed, so callers must look at why before they use
    // the command.
    EncoderCommand command = fromWords(split.arguments, why);
    command.m_gaps = split.gaps;
    return command;
}

// why must not be null; it is empty on success. On failure the command returned holds only what
// was read up to the faulty word.
EncoderCommand EncoderCommand::fromWords(const QList<QByteArray>& words, QString* why)
{
    EncoderCommand command;
    why->clear();
    if (words.isEmpty()) {
        *why = QStringLiteral("the command is empty");
        return command;
    }
    for (const QByteArray& word : words) {
        // No program argument can carry it: the encoder would get a shorter word.
        if (word.contains('\0')) {
            *why = QStringLiteral("a word of the command holds a NUL byte");
            return command;
        }
    }
    command.encoder = words.first();
    bool haveInput = false;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QByteArray& word = words.at(i);
        // Tested before the general option case, which would store "-i" and its file as an
        // ordinary option.
        if (word == kInputOption) {
            if (haveInput) {
                *why = QStringLiteral("the command names more than one input");
                return command;
            }
            if (i + 1 >= words.size()) {
                *why = QStringLiteral("-i names no input");
                return command;
            }
            command.input = words.at(++i);
            haveInput = true;
            continue;
        }
        if (isOptionName(word)) {
            EncoderOption option{word, {}, !isSwitch(word)};
            if (option.hasValue) {
                if (i + 1 >= words.size()) {
                    *why = QStringLiteral("the option %1 has no value").arg(text(word));
                    return command;
                }
                // Taken whatever it looks like, so a value such as "-5" is not read as another
                // option.
                option.value = words.at(++i);
            }
            (haveInput ? command.outputOptions : command.inputOptions) << option;
            continue;
        }
        // A word that is neither an option nor a value can only be the output, which has to follow
        // the input.
        if (!haveInput) {
            *why = QStringLiteral("the command names %1 before its input").arg(text(word));
            return command;
        }
        // The output must be the last word; afterOutput words the message by what comes after it.
        if (i + 1 < words.size()) {
            *why = afterOutput(words, i + 1, word);
            return command;
        }
        command.output = word;
    }
    // An input or output given as "" is refused like a missing one.
    if (!haveInput || command.input.isEmpty())
        *why = QStringLiteral("the command names no input");
    else if (command.output.isEmpty())
        *why = QStringLiteral("the command names no output");
    return command;
}

// The words are unquoted and leave out the encoder. Options must stay on their own side of "-i",
// since their position decides which file they apply to.
QList<QByteArray> EncoderCommand::arguments() const
{
    QList<QByteArray> words = inputOptions.words();
    words << kInputOption << input;
    words << outputOptions.words();
    words << output;
    return words;
}

// The encoder, input and output are quoted in every case, the other words only where a split needs
// it, so needless quotes around an option in the parsed text are not kept.
QByteArray EncoderCommand::render() const
{
    QList<QByteArray> words{CommandLine::quoteArgument(encoder)};
    for (const EncoderOption& option : inputOptions) {
        words << bareOrQuoted(option.name);
        if (option.hasValue)
            words << bareOrQuoted(option.value);
    }
    words << kInputOption << CommandLine::quoteArgument(input);
    for (const EncoderOption& option : outputOptions) {
        words << bareOrQuoted(option.name);
        if (option.hasValue)
            words << bareOrQuoted(option.value);
    }
    words << CommandLine::quoteArgument(output);

    // Parsed spacing is reused only if the counts still fit: six words need seven gaps, the last
    // one being what follows the final word. Adding an option with its value makes eight words,
    // and single blanks are used instead. Only counts are compared, so changing a word in place
    // keeps the layout.
    const bool asParsed = m_gaps.size() == words.size() + 1;
    QByteArray rendered;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (asParsed)
            rendered += m_gaps.at(i);
        else if (i > 0)
            rendered += ' ';
        rendered += words.at(i);
    }
    if (asParsed)
        rendered += m_gaps.last();
    return rendered;
}
