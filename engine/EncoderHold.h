// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Holds a started encoder before it reads anything: its progress report goes to a named pipe
// that nobody reads yet, and the encoder opens that report first of all, so it waits there
// with its libraries loaded until the pipe is released. Starting it ahead hides what a start
// costs. The pipe has no name left once opened; the encoder opens it by its descriptor.
class EncoderHold
{
public:
    EncoderHold() = default;
    EncoderHold(const EncoderHold&) = delete;
    EncoderHold& operator=(const EncoderHold&) = delete;
    ~EncoderHold();

    // Makes the pipe in folder; false, with why, where it cannot be made.
    bool open(const QString& folder, QString* why);
    bool isOpen() const { return m_writer >= 0; }
    // What the encoder is given to keep open, and the report's name for it.
    int descriptor() const { return m_writer; }
    QByteArray reportPath() const;
    // Lets the encoder go on; returns the report's reading end, for the caller to close.
    int release();

private:
    int m_writer = -1;
};
