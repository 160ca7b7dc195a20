#pragma once

#include <QString>

// A run's hold on an output name while it writes the output. The output is written under a
// hidden temporary name beside it (".<name>.partial<extension>": the extension stays, so the
// encoder still chooses its container by it), made exclusively and locked as long as the claim
// lives, and put under its own name only once it passed its check: a half-written file never
// carries the name, and two runs never write, or report, one file. A temporary file that no
// live run holds is what a killed run left; the next claim of that name removes it.
class OutputClaim
{
public:
    OutputClaim() = default;
    OutputClaim(const OutputClaim&) = delete;
    OutputClaim& operator=(const OutputClaim&) = delete;
    // Removes the temporary file unless it was put in place.
    ~OutputClaim();

    static QString temporaryPathOf(const QString& output);
    // Whether another live run holds the name (or something that is not one of this user's
    // plain files sits at its temporary name).
    static bool isHeld(const QString& output);
    // Removes the temporary file of output that a run ended from outside left behind; one
    // that a live run holds stays.
    static void removeAbandoned(const QString& output);

    // Claims output; false, with why, when it is held or the temporary file cannot be made.
    bool take(const QString& output, QString* why);
    // Renames the temporary file to the output's name, replacing an older file there.
    bool place(QString* why);
    // Removes the temporary file and lets the name go.
    void release();

    bool holds() const { return m_descriptor >= 0; }
    // The temporary file, open for reading and writing while the claim holds it.
    int descriptor() const { return m_descriptor; }
    const QString& output() const { return m_output; }
    const QString& temporaryPath() const { return m_temporary; }

private:
    bool isStillOurs() const;
    bool isFolderInPlace() const;
    static QString folderMoved(const QString& folder);
    void closeAll();

    QString m_output;
    QString m_temporary;
    int m_descriptor = -1;
    int m_folder = -1; // the folder the temporary file was made in
    QByteArray m_name; // the temporary file's name in it
};
