// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/ProfileFile.h"

#include "contract/LeadingNumber.h"

#include <QFile>
#include <QList>
#include <QSaveFile>

#include <algorithm>
#include <limits>

namespace
{

constexpr char kNativeLineEnd[] = "\n";

bool holdsLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

struct Line {
    QByteArray bytes; // without the line end
    QByteArray end;   // "\n", "\r\n" or empty for a last line without one
};

QList<Line> splitLines(const QByteArray& data)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype nl = data.indexOf('\n', start);
        if (nl < 0) {
            lines.append({data.mid(start), {}});
            break;
        }
        qsizetype contentEnd = nl;
        if (contentEnd > start && data.at(contentEnd - 1) == '\r')
            --contentEnd;
        lines.append(
            {data.mid(start, contentEnd - start), data.mid(contentEnd, nl + 1 - contentEnd)});
        start = nl + 1;
    }
    return lines;
}

// The section name of a "[name]" line, or a null array when the line is no header.
QByteArray sectionName(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    if (t.size() < 2 || t.front() != '[')
        return {};
    const qsizetype close = t.indexOf(']');
    if (close < 0)
        return {};
    return t.mid(1, close - 1).trimmed();
}

// Splits "key=value"; false for lines without '=' or comment lines.
bool keyValue(const QByteArray& line, QByteArray* key, QByteArray* value)
{
    const QByteArray t = line.trimmed();
    if (t.isEmpty() || t.front() == ';')
        return false;
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    *value = line.mid(eq + 1).trimmed();
    return true;
}

bool sameName(const QByteArray& a, const QString& b)
{
    return QString::fromUtf8(a).compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// One write of key in section into the lines of a file.
void setValue(QList<Line>* file, const QString& section, const QString& key, const QString& value)
{
    QList<Line>& lines = *file;
    const QByteArray newLine = key.trimmed().toUtf8() + '=' + value.toUtf8();
    // New lines end like the file's first line, or as text files do on this platform.
    const QByteArray eol = lines.isEmpty() || lines.front().end.isEmpty()
                               ? QByteArray(kNativeLineEnd)
                               : lines.front().end;

    qsizetype sectionAt = -1;     // header line of the section
    qsizetype lastInSection = -1; // last key line inside the section
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray name = sectionName(lines[i].bytes);
        if (!name.isNull()) {
            if (sectionAt >= 0)
                break; // the section ended
            if (sameName(name, section)) {
                sectionAt = i;
                lastInSection = i;
            }
            continue;
        }
        if (sectionAt < 0)
            continue;
        QByteArray k, v;
        if (keyValue(lines[i].bytes, &k, &v)) {
            lastInSection = i;
            if (sameName(k, key)) {
                // The key keeps its stored spelling; only the value changes.
                lines[i].bytes = k + '=' + value.toUtf8();
                return;
            }
        } else if (!lines[i].bytes.trimmed().isEmpty()) {
            lastInSection = i;
        }
    }
    if (sectionAt >= 0) {
        if (lines[lastInSection].end.isEmpty())
            lines[lastInSection].end = eol;
        lines.insert(lastInSection + 1, {newLine, eol});
    } else {
        if (!lines.isEmpty() && lines.back().end.isEmpty())
            lines.back().end = eol;
        lines.append({'[' + section.trimmed().toUtf8() + ']', eol});
        lines.append({newLine, eol});
    }
}

bool readValue(const QString& path, const QString& section, const QString& key, QByteArray* out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const std::optional<QByteArray> value = ProfileFile::valueIn(file.readAll(), section, key);
    if (!value)
        return false;
    *out = *value;
    return true;
}

} // namespace

namespace ProfileFile
{

std::optional<QByteArray> valueIn(const QByteArray& contents, const QString& section,
                                  const QString& key)
{
    bool inSection = false;
    for (const Line& line : splitLines(contents)) {
        const QByteArray name = sectionName(line.bytes);
        if (!name.isNull()) {
            inSection = sameName(name, section);
            continue;
        }
        QByteArray k, v;
        if (inSection && keyValue(line.bytes, &k, &v) && sameName(k, key)) {
            // A value in matching quotes loses them, as Windows reads it.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return std::nullopt;
}

QString readText(const QString& path, const QString& section, const QString& key,
                 const QString& defaultValue, int maxChars)
{
    QByteArray value;
    if (!readValue(path, section, key, &value))
        return defaultValue.left(maxChars);
    return QString::fromUtf8(value).left(maxChars);
}

int readInt(const QString& path, const QString& section, const QString& key, int defaultValue)
{
    QByteArray value;
    if (!readValue(path, section, key, &value))
        return defaultValue;
    // "300px" reads 300; a value with no leading digit at all (empty, "abc") is no number
    // and reads as the default.
    return leadingDigits(QString::fromUtf8(value)).value_or(defaultValue);
}

bool writeText(const QString& path, const QString& section, const QString& key,
               const QString& value)
{
    return writeTexts(path, section, {{key, value}});
}

bool writeTexts(const QString& path, const QString& section,
                const QList<QPair<QString, QString>>& entries)
{
    // A line break would split the entry and could forge other keys: refused.
    if (holdsLineBreak(section))
        return false;
    for (const auto& [key, value] : entries) {
        if (holdsLineBreak(key) || holdsLineBreak(value))
            return false;
    }
    QByteArray data;
    {
        QFile file(path);
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly))
                return false;
            data = file.readAll();
        }
    }
    QList<Line> lines = splitLines(data);
    for (const auto& [key, value] : entries)
        setValue(&lines, section, key, value);

    QByteArray out;
    for (const Line& line : lines)
        out += line.bytes + line.end;
    QSaveFile file(path);
    // Replaced whole, so a failed write never leaves half a file; a file that may be
    // written in a folder that may not is written directly.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(out);
    return file.commit();
}

} // namespace ProfileFile
