#pragma once

#include <QByteArray>
#include <QString>

class CStringEntry;

// The job the window hands over in kodexx.ini (section "Command"): the window to report
// to ("W"), the command text ("C", encoded by CStringEntry) and whether it is a probe ("M").
// Both ends go through this one reader and writer.
struct HandOff {
    enum class Status { Read, Missing, Untrusted, NoWindow, Garbled };

    Status status = Status::Missing;
    int window = 0;
    QByteArray command;
    bool probe = false;
    QString problem; // what is wrong, for the error line

    // Reads the hand-off file at path.
    static HandOff read(const QString& path);

    // Writes the three keys into the hand-off file at path, the other lines kept.
    static void write(const QString& path, int window, const CStringEntry& encoder,
                      const QByteArray& command, bool probe);
};
