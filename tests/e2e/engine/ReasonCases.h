// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMetaType>
#include <QRegularExpression>
#include <QString>
#include <optional>

// The failures a user meets, made real for both programs: each case's source, the output
// type and the kind of output folder, and the words its reason must hold. The media are made
// with ffmpeg at test time, a few seconds long.
namespace ReasonCases
{

enum class Folder {
    Plain,
    Full,     // a small tmpfs the output does not fit in
    ReadOnly, // a tmpfs mounted read-only (for the superuser), else a folder of mode 0500
};

struct Case {
    const char* name;
    QString source; // file name in the media folder
    bool mp3 = false;
    Folder folder = Folder::Plain;
    QRegularExpression cause; // the reason names the cause
};

QList<Case> cases();
// The cases as the rows of a test's data table, in its column "c".
void addRows();

// Makes every case's source in mediaFolder; false when ffmpeg fails.
bool makeMedia(const QString& mediaFolder);

// A folder of the case's kind under root for the length of a test row: made (and for Full and
// ReadOnly, a tmpfs mounted there), unmounted and made writable again when it goes. None,
// with why() saying why, where this system cannot mount.
class CaseFolder
{
public:
    CaseFolder(const Case& c, const QString& root);
    ~CaseFolder();
    CaseFolder(const CaseFolder&) = delete;
    CaseFolder& operator=(const CaseFolder&) = delete;

    bool made() const { return m_folder.has_value(); }
    QString path() const { return m_folder.value_or(QString()); }
    QString why() const { return m_why; }

private:
    QString m_why; // before m_folder, which is made with it
    std::optional<QString> m_folder;
};

// Whether a reason shows a name the encoder was given instead of the user's path.
bool showsDescriptorName(const QString& text);

} // namespace ReasonCases

Q_DECLARE_METATYPE(ReasonCases::Case)
