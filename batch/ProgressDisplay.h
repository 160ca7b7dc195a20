// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <cstdio>

class ParallelRun;

// Shows a running batch. On a terminal: a line per ended file, and below them a block that is
// redrawn in place, a line per running file and a total with the remaining time. Elsewhere
// (a log, a pipe): a plain line per ended file, counted "[n/N]". Quiet: a line per failed
// file only. When commands are printed, only failures are shown among the ended files.
class ProgressDisplay : public QObject
{
    Q_OBJECT

public:
    enum class Mode { Terminal, Log, Quiet };

    ProgressDisplay(const ParallelRun& run, std::FILE* stream, Mode mode, bool printing,
                    QObject* parent = nullptr);

    // Takes the block away; the ended lines stay.
    void close();

private:
    void onFileEnded(int index);
    void redraw();
    void erase();
    QStringList block() const;
    QString totalLine() const;
    void write(const QString& text);
    int width() const;

    const ParallelRun& m_run;
    std::FILE* m_stream;
    Mode m_mode;
    bool m_printing;
    int m_drawnLines = 0;
    QStringList m_drawn;
    QTimer m_redraw;
    QElapsedTimer m_clock;
};
