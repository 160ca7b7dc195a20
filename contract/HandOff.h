// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

class CStringEntry;

// The job the window hands over in kodexx.ini (section "Command"): the window to report
// to ("W"), the command text ("C", encoded by CStringEntry) and whether it is a probe ("M").
// Both ends go through this one reader and writer. The file is private to its user: the
// window writes it owner-only, and a reader refuses a link, another user's file or one of any
// other mode than 0600, a value that holds a NUL or a line break, and a command that holds a
// NUL.
struct HandOff {
    enum class Status { Read, Missing, Untrusted, NoWindow, Garbled };

    Status status = Status::Missing;
    int window = 0;
    QByteArray command;
    bool probe = false;
    QString problem; // what is wrong, for the error line

    // Reads the hand-off file at path, in one go.
    static HandOff read(const QString& path);
    // Reads it and then removes it, so that no job is ever run twice from one hand-off. A
    // file that is missing or not to be trusted is left alone.
    static HandOff take(const QString& path);

    // Writes the three keys into the hand-off file at path, the other lines kept; the file
    // is made owner-only first. False when any write failed or the path is no private file.
    static bool write(const QString& path, int window, const CStringEntry& encoder,
                      const QByteArray& command, bool probe);
};
