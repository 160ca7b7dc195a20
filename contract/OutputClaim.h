// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

// The file a name held when a run named its output (by device and inode): the one file that
// putting the output in place may replace. It is held open, so that its inode number cannot
// be given to another file while it is known by it.
struct SeenFile {
    quint64 device = 0;
    quint64 inode = 0;
    std::shared_ptr<const int> hold; // the descriptor, closed with its last copy
    bool operator==(const SeenFile& o) const { return device == o.device && inode == o.inode; }
    bool operator!=(const SeenFile& o) const { return !(*this == o); }

    // The file at path now: a plain file or a link; nothing when the name holds nothing, or
    // something an output never replaces (a folder).
    static std::optional<SeenFile> at(const QString& path);
};

// A run's hold on an output name while it writes the output. The output is written under a
// hidden temporary name beside it (".<name>.partial<extension>": the extension stays, so a
// printed command's encoder still chooses its container by it), made exclusively and locked as long
// as the claim lives, and put under its own name only once it passed its check: a half-written file
// never carries the name, and two runs never write, or report, one file. A temporary file that no
// live run holds is what a killed run left; the next claim of that name removes it.
class OutputClaim
{
public:
    // The most names tried for one output, its own and " (2)" up to this number.
    static constexpr int kMaxNumber = 9999;

    OutputClaim() = default;
    OutputClaim(const OutputClaim&) = delete;
    OutputClaim& operator=(const OutputClaim&) = delete;
    // Removes the temporary file unless it was put in place.
    ~OutputClaim();

    // A name too long for the folder takes a shorter form: its stem cut, with a short hash of
    // the whole name, so that the temporary name and the scratch name it is made from fit.
    static QString temporaryPathOf(const QString& output);
    // "<stem> (n)<extension>" beside output, the name an output takes when its own is held.
    static QString numberedPath(const QString& output, int number);
    // Whether another live run holds the name: it writes the output, or placed it and still
    // runs (or something that is not one of this user's plain files sits at its temporary
    // name).
    static bool isHeld(const QString& output);
    // Locks the plain file at output as a placed output of a live run, as a claim keeps its
    // placed output; the descriptor to close when the run ends, or -1.
    static int holdPlaced(const QString& output);
    // Removes the temporary file of output that a run ended from outside left behind; one
    // that a live run holds stays.
    static void removeAbandoned(const QString& output);
    // Why no name was found for an output: "no free name for <name> in <folder>".
    static QString noFreeName(const QString& output);

    // Claims output; false, with why, when it is held, the temporary file cannot be made or
    // the name cannot fit the folder. seen: what the run saw at the name when it named its
    // output; without it, what is there now.
    bool take(const QString& output, QString* why);
    bool take(const QString& output, std::optional<SeenFile> seen, QString* why);
    // Puts the temporary file under the output's name, replacing only the file seen there
    // when the output was named. A name that holds another file by now (another run's output,
    // another user's file the folder does not let this run replace) is left as it is and the
    // output takes the first free numbered name (numberedPath) that no run holds.
    bool place(QString* why);
    // Removes the temporary file and lets the name go; a placed output stays, unlocked.
    void release();

    // While the output is written, and once placed until release: the output stays locked.
    bool holds() const { return m_descriptor >= 0; }
    // The temporary file, open for reading and writing while the claim holds it.
    int descriptor() const { return m_descriptor; }
    const QString& output() const { return m_output; }
    const QString& temporaryPath() const { return m_temporary; }
    // Where place() put the output, and its number (1: under its own name).
    const QString& placedPath() const { return m_placed; }
    int placedNumber() const { return m_placedNumber; }
    // Why the output is not under its own name, once placed elsewhere.
    const QString& placedAround() const { return m_around; }

private:
    enum class Put { Placed, Occupied, Refused, Failed };
    bool isStillOurs() const;
    Put putAt(const QString& path, const std::optional<SeenFile>& seen, int* error);
    Put exchangeWith(const QString& path, const SeenFile& seen, int* error);
    Put moveAsideAndPut(const QString& path, const SeenFile& seen, int* error);
    Put putWhereFree(const QString& path, int* error);
    bool isFolderInPlace() const;
    static QString folderMoved(const QString& folder);

    QString m_output;
    QString m_temporary;
    QString m_placed;
    QString m_around;
    int m_placedNumber = 0;
    std::optional<SeenFile> m_seen;
    int m_descriptor = -1;
    int m_folder = -1; // the folder the temporary file was made in
    QByteArray m_name; // the temporary file's name in it
};
