// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One option of an encoder command: its name with the dash ("-vcodec") and, unless it is a
// switch ("-y"), its value.
struct EncoderOption {
    QByteArray name;
    QByteArray value;
    bool hasValue = true;

    bool operator==(const EncoderOption& other) const
    {
        return name == other.name && value == other.value && hasValue == other.hasValue;
    }
};

// The options before or after the input, with lookups by name.
class EncoderOptions : public QList<EncoderOption>
{
public:
    using QList<EncoderOption>::QList;

    // Index of the last option named by any of names, or -1.
    qsizetype lastOf(const QList<QByteArray>& names) const;
    bool has(const QByteArray& name) const { return lastOf({name}) >= 0; }
    // The value of the last option named by any of names; empty when there is none.
    QByteArray valueOf(const QList<QByteArray>& names) const;
    // The options as words.
    QList<QByteArray> words() const;
};

// An encoder command in its parts: the encoder, the options before its input, the input, the
// options after it, and the output. A command text is split once by the Windows rules and
// read into these parts; everything that checks or adapts a command works on them, never on
// word positions.
class EncoderCommand
{
public:
    QByteArray encoder;
    EncoderOptions inputOptions;
    QByteArray input;
    EncoderOptions outputOptions;
    QByteArray output;

    // The command of a text, or of its words (the encoder first). A command names exactly
    // one input and one output, last; every option has its value. Without *why set, the
    // command is whole.
    static EncoderCommand parse(const QByteArray& text, QString* why);
    static EncoderCommand fromWords(const QList<QByteArray>& words, QString* why);

    // True for options that take no value.
    static bool isSwitch(const QByteArray& name);

    // Everything after the encoder, in order.
    QList<QByteArray> arguments() const;
    // The text again: the encoder, the input and the output in double quotes, other words bare
    // unless they need quotes, separated as the parsed text was while the number of words is
    // unchanged (by one blank otherwise). A designed command text renders back byte for byte.
    QByteArray render() const;

private:
    QList<QByteArray> m_gaps;
};
