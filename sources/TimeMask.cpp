// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/TimeMask.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <climits>

namespace
{

// How one mask letter is read, written and stepped. The member pointer names the part it stands
// for, so one loop serves every field.
struct FieldRule {
    char letter;
    int DateTimeParts::*part;
    int readMin, readMax;   // a value read from the text is brought into this range
    int writeMin, writeMax; // a value written to the text is brought into this range
    int wrap;               // Up/Down go round modulo this; 0: no wrapping
};

// Invalid parts read as -1, which the written range lifts to its lowest value.
constexpr FieldRule kFieldRules[] = {
    {'h', &DateTimeParts::hour, 0, 23, 0, 23, 24},
    {'m', &DateTimeParts::minute, 0, 59, 0, 59, 60},
    {'s', &DateTimeParts::second, 0, 59, 0, 59, 60},
    {'D', &DateTimeParts::day, 1, 31, 0, 31, 0},
    {'M', &DateTimeParts::month, 1, 12, 1, 12, 0},
    {'Y', &DateTimeParts::year, 1900, 9990, 1900, 9990, 0},
};

// Null marks a literal character of the mask. Case matters: 'm' is the minute, 'M' the month.
const FieldRule* ruleFor(QChar c)
{
    for (const FieldRule& rule : kFieldRules) {
        if (c == QLatin1Char(rule.letter))
            return &rule;
    }
    return nullptr;
}

// Length of the run of equal letters starting at pos.
int runLength(const QString& mask, int pos)
{
    int end = pos + 1;
    while (end < mask.size() && mask[end] == mask[pos])
        ++end;
    return end - pos;
}

} // namespace

// The parts are kept even when they form no real date or time, as with 30 February; only the flag
// tells.
DateTimeValue makeDateTime(const DateTimeParts& p)
{
    const bool valid =
        QDate(p.year, p.month, p.day).isValid() && QTime(p.hour, p.minute, p.second).isValid();
    return {p, valid};
}

DateTimeParts currentDateTimeParts()
{
    // One reading of the clock supplies both date and time, so they cannot fall on different sides
    // of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

// Spaces are dropped wherever they stand, so "1 2" reads as 12. One leading sign is accepted; an
// empty field, a lone sign or any other character gives no number.
std::optional<int> ParseField(QStringView field)
{
    QString digits;
    for (QChar c : field) {
        if (c != QLatin1Char(' '))
            digits.append(c);
    }
    bool negative = false;
    int first = 0;
    if (!digits.isEmpty() && (digits[0] == QLatin1Char('+') || digits[0] == QLatin1Char('-'))) {
        negative = digits[0] == QLatin1Char('-');
        first = 1;
    }
    if (first == digits.size())
        return std::nullopt;
    qint64 value = 0;
    for (int i = first; i < digits.size(); ++i) {
        const char16_t c = digits[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Capping at INT_MAX on each digit keeps the next multiplication within 64 bits, however
        // long the field is.
        value = std::min<qint64>(value * 10 + (c - u'0'), INT_MAX);
    }
    return static_cast<int>(negative ? -value : value);
}

int caretAfterBackspace(int caret)
{
    return std::max(caret - 1, 0);
}

TimeMask::TimeMask(QString mask) : m_mask(std::move(mask)) {}

bool TimeMask::isFieldAt(int pos) const
{
    return pos >= 0 && pos < m_mask.size() && ruleFor(m_mask[pos]);
}

// An invalid value is written with each field at its lowest: "hh:mm" gives "00:00" and
// "YYYY-MM-DD" gives "1900-01-00". The run length is a minimum width, filled with zeros.
QString TimeMask::textOf(const DateTimeValue& value) const
{
    QString text;
    for (int i = 0; i < m_mask.size();) {
        const FieldRule* rule = ruleFor(m_mask[i]);
        if (!rule) {
            text.append(m_mask[i++]);
            continue;
        }
        const int k = runLength(m_mask, i);
        const int part = value.valid ? value.parts.*(rule->part) : -1;
        text.append(QStringLiteral("%1").arg(std::clamp(part, rule->writeMin, rule->writeMax), k,
                                             10, QLatin1Char('0')));
        i += k;
    }
    return text;
}

// Walks mask and text side by side. Literals must match exactly, while numbers are clamped, so
// "27:75" under "hh:mm" reads as 23:59. Parts the mask does not name keep their value from now,
// and text beyond the mask is ignored.
std::optional<DateTimeParts> TimeMask::readParts(const QString& text,
                                                 const DateTimeParts& now) const
{
    DateTimeParts parts = now;
    int read = 0;
    for (int i = 0; i < m_mask.size();) {
        const FieldRule* rule = ruleFor(m_mask[i]);
        if (!rule) {
            if (read >= text.size() || text[read] != m_mask[i])
                return std::nullopt;
            ++read;
            ++i;
            continue;
        }
        const int k = runLength(m_mask, i);
        // A text that ends early gives a shorter field, so "12:3" under "hh:mm" reads minute 3;
        // with nothing left, ParseField() fails and so does the whole reading.
        const QStringView chars =
            QStringView(text).mid(read, std::min<qsizetype>(k, text.size() - read));
        const std::optional<int> number = ParseField(chars);
        if (!number)
            return std::nullopt;
        parts.*(rule->part) = std::clamp(*number, rule->readMin, rule->readMax);
        read += chars.size();
        i += k;
    }
    return parts;
}

// Each part is clamped on its own, so a day too late for its month passes readParts() and is
// caught by makeDateTime().
DateTimeValue TimeMask::valueOf(const QString& text, const DateTimeParts& now) const
{
    const std::optional<DateTimeParts> parts = readParts(text, now);
    return parts ? makeDateTime(*parts) : DateTimeValue{now, false};
}

// Unreadable text counts as 0. The date is not checked, and an hour, minute or second the mask
// lacks is taken from now.
int TimeMask::secondsOf(const QString& text, const DateTimeParts& now) const
{
    const std::optional<DateTimeParts> parts = readParts(text, now);
    return parts ? parts->hour * 3600 + parts->minute * 60 + parts->second : 0;
}

// The digit replaces the one at the caret and the whole text is read again, clamping included:
// typing 2 at the front of "19:00" gives "29:00", hence 23:00. There is no value when the caret is
// not on a field, the digit is already there or the result is no real date.
std::optional<DateTimeValue> TimeMask::typedDigit(const QString& text, int caret, QChar digit,
                                                  const DateTimeParts& now) const
{
    if (caret < 0 || caret >= text.size() || !isFieldAt(caret) || text[caret] == digit)
        return std::nullopt;
    QString typed = text;
    typed[caret] = digit;
    const DateTimeValue value = valueOf(typed, now);
    if (!value.valid)
        return std::nullopt;
    return value;
}

// Skips literals so that the next digit lands on a field: under "hh:mm", typing at 1 moves the
// caret past the colon to 3.
int TimeMask::caretAfterTyping(int caret, int textLength) const
{
    int pos = std::min(caret + 1, textLength);
    while (pos < textLength && pos < m_mask.size() && !isFieldAt(pos))
        ++pos;
    return pos;
}

std::optional<DateTimeValue> TimeMask::stepped(const QString& text, int caret, int delta,
                                               const DateTimeParts& now) const
{
    // On a literal or at the end of the mask, the field just before the caret steps.
    const int pos = isFieldAt(caret) ? caret : caret - 1;
    if (!isFieldAt(pos))
        return std::nullopt;
    // An unreadable text or impossible date is not stepped, since there is no sound value to start
    // from.
    const DateTimeValue current = valueOf(text, now);
    if (!current.valid)
        return std::nullopt;
    const FieldRule& rule = *ruleFor(m_mask[pos]);
    DateTimeParts parts = current.parts;
    int& part = parts.*(rule.part);
    part += delta;
    // The remainder of a negative number is negative in C++, hence the second round: hour 0
    // stepped by -1 gives -1, then 23, then 23. Neighbouring fields do not carry, so minute 59
    // stepped up becomes 0 in the same hour.
    if (rule.wrap)
        part = (part % rule.wrap + rule.wrap) % rule.wrap;
    // Date parts do not wrap, so this check refuses steps such as day 31 to 32, or 31 January to
    // 31 February.
    const DateTimeValue value = makeDateTime(parts);
    if (!value.valid)
        return std::nullopt;
    return value;
}
