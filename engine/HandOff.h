#pragma once

#include <QByteArray>
#include <QString>

// The job the window handed over in kodexx.ini (section "Command"): the window to report
// to ("W"), the command text ("C", decoded) and whether it is a probe ("M").
struct HandOff {
    enum class Status { Read, Missing, Untrusted, NoWindow, Garbled };

    Status status = Status::Missing;
    int window = 0;
    QByteArray command;
    bool probe = false;
    QString problem; // what is wrong, for the error line

    // Reads the hand-off file at path.
    static HandOff read(const QString& path);
};
