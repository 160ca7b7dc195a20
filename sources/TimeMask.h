// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The six parts of a calendar date and a time of day, to the second.
struct DateTimeParts {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// A date-time value with its status: valid only when its parts form a real date and time.
struct DateTimeValue {
    DateTimeParts parts;
    bool valid = false;
};

DateTimeValue makeDateTime(const DateTimeParts& parts);

// The local date and time now; fills the parts a mask lacks.
DateTimeParts currentDateTimeParts();

// The characters of one field: blanks are dropped, the first may be a sign, the rest must
// be decimal digits. Nothing when no digit is left or any other character is present.
std::optional<int> ParseField(QStringView field);

// The caret after Backspace: one position left, never before the first character.
int caretAfterBackspace(int caret);

// The rules of a masked date/time text. A run of k equal letters among h, m, s, D, M, Y is
// a field of k digits; every other mask character stands in the text unchanged. The text
// is always a full rendering of a value, so typing and stepping only ever replace it.
class TimeMask
{
public:
    explicit TimeMask(QString mask);

    const QString& mask() const { return m_mask; }

    // The text of a value; an invalid value shows every field at its lowest written value.
    QString textOf(const DateTimeValue& value) const;

    // The value a text shows, the parts the mask lacks taken from now; invalid when the
    // text does not follow the mask or the parts are no real date and time.
    DateTimeValue valueOf(const QString& text, const DateTimeParts& now) const;

    // Hours x 3600 + minutes x 60 + seconds of a text, without a calendar check; 0 when the
    // text cannot be read.
    int secondsOf(const QString& text, const DateTimeParts& now) const;

    // The value to show after typing a digit at the caret, or nothing when the text stays:
    // the caret is not on a field digit, the digit is already there, or the result is no
    // valid value.
    std::optional<DateTimeValue> typedDigit(const QString& text, int caret, QChar digit,
                                            const DateTimeParts& now) const;

    // The caret after any typed character: one right, then over literal characters.
    int caretAfterTyping(int caret, int textLength) const;

    // Whether Up/Down at the caret belong to the mask (false beyond its end).
    bool stepsAt(int caret) const { return caret <= m_mask.size(); }

    // The value to show after stepping the field at the caret by delta (+1 or -1), or
    // nothing when no field is there or the result is no valid value.
    std::optional<DateTimeValue> stepped(const QString& text, int caret, int delta,
                                         const DateTimeParts& now) const;

private:
    std::optional<DateTimeParts> readParts(const QString& text, const DateTimeParts& now) const;
    bool isFieldAt(int pos) const;

    QString m_mask;
};
