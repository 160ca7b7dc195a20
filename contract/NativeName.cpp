// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/NativeName.h"

namespace
{

// Converts between raw name bytes and UTF-16 text, carrying bytes that are not valid UTF-8 as
// single low surrogates. toText uses sequenceLength to split its input into valid runs and stray
// bytes. In the other direction walk splits text into ordinary runs and escaped bytes, and toBytes
// and shown supply the callbacks that decide what each piece becomes.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kReplacement = 0xFFFD;

// The length of the well-formed UTF-8 sequence at the start of bytes, 0 when there is none.
qsizetype sequenceLength(QByteArrayView bytes)
{
    const auto at = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    // These bounds apply to the second byte only, since that is where overlong forms, surrogates
    // and values past the maximum show; later bytes have the full range 0x80 to 0xBF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong form
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
    } else {
        return 0;
    }
    // The size test comes first, so that at(1) is not read past the end of a truncated sequence.
    if (bytes.size() < length || at(1) < low || at(1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (at(i) < 0x80 || at(i) > 0xBF)
            return 0;
    }
    return length;
}

bool isEscapedByte(char16_t unit)
{
    // Bytes below 0x80 are valid UTF-8 by themselves and never get escaped, so a lone U+DC41 is no
    // escape and walk turns it into U+FFFD.
    return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF;
}

// Calls onText for each run of ordinary text and onByte for each escaped byte; a surrogate
// that is neither paired nor an escaped byte counts as U+FFFD.
template <typename OnText, typename OnByte>
void walk(QStringView text, OnText onText, OnByte onByte)
{
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        if (end > runStart)
            onText(text.mid(runStart, end - runStart));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (!unit.isSurrogate())
            continue;
        // A proper pair stays within the current run, so a low surrogate can count as an escape
        // only when no high one pairs with it.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        flush(i);
        runStart = i + 1;
        if (isEscapedByte(unit.unicode()))
            onByte(static_cast<unsigned char>(unit.unicode() - kEscapeBase));
        else
            onText(QStringView(&kReplacement, 1));
    }
    flush(text.size());
}

} // namespace

namespace NativeName
{

QString toText(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    qsizetype validStart = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (const qsizetype length = sequenceLength(bytes.sliced(i)); length > 0) {
            i += length;
            continue;
        }
        text += QString::fromUtf8(bytes.sliced(validStart, i - validStart));
        // One byte is escaped and the scan resumes at the next, so E2 82 41 becomes U+DCE2, U+DC82
        // and "A".
        text += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes.at(i))));
        validStart = ++i;
    }
    text += QString::fromUtf8(bytes.sliced(validStart));
    return text;
}

QByteArray toBytes(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    walk(
        text, [&bytes](QStringView part) { bytes += part.toUtf8(); },
        [&bytes](unsigned char byte) { bytes += char(byte); });
    return bytes;
}

QString shown(QStringView text)
{
    QString result;
    result.reserve(text.size());
    walk(
        text, [&result](QStringView part) { result += part; },
        [&result](unsigned char byte) {
            // Two zero-padded lowercase hex digits: U+DCE9 shows as \xe9.
            result += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
        });
    return result;
}

} // namespace NativeName
