// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/SourceFiles.h"

#include "contract/NativeName.h"
#include "contract/NativePath.h"
#include "run/OutputNaming.h"

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Turns the paths of a command line into a list of source files without duplicates, each paired
// with the folder argument it came from. An argument that opens as a folder is read by Walk, whose
// folder() and entry() call each other for subfolders; any other argument is looked up with stat.
// Whatever cannot be used is collected with a reason instead of ending the search. The reasons
// come from errno, so it must be read before another system call can change it.
QString cause(int error)
{
    if (error == ENAMETOOLONG)
        return QStringLiteral("the path is longer than the system allows");
    if (error == ENOENT || error == ENOTDIR)
        return QStringLiteral("no such file or folder");
    return QString::fromUtf8(strerrordesc_np(error)).toLower();
}

// What the system can open by its path: PATH_MAX bytes with the closing NUL.
bool fitsPathMax(const QByteArray& path)
{
    return path.size() < PATH_MAX;
}

// Hidden names are left out, as a file manager leaves them out; ".FLV" counts as ".flv".
bool isFlvName(const QByteArray& name)
{
    return !name.startsWith('.') && name.size() > 4 &&
           qstrnicmp(name.constData() + name.size() - 4, ".flv", 4) == 0;
}

// Holds the results of one folder argument. The recursion adds to the same lists at each level, so
// a subfolder that cannot be read costs only its own files.
struct Walk {
    bool recursive = false;
    QList<QByteArray> files;
    QList<UnusablePath> unusable;
    bool subfoldersLeft = false;

    // Reads the folder open at descriptor (which it closes), known by path: by descriptor
    // and name, so that no depth of path stops it.
    void folder(int descriptor, const QByteArray& path)
    {
        // On success the stream owns the descriptor, and closedir() below closes it. On failure it
        // is still ours and is closed by hand, after errno has been read.
        DIR* dir = ::fdopendir(descriptor);
        if (!dir) {
            unusable.append({NativeName::toText(path),
                             QStringLiteral("the folder cannot be read: ") + cause(errno)});
            ::close(descriptor);
            return;
        }
        QList<QByteArray> names;
        // readdir() returns null both at the end and on an error, and leaves errno alone at the
        // end. Clearing it first tells the two apart; names read before an error are still used.
        errno = 0;
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.')
                names << QByteArray(entry->d_name);
        }
        if (errno != 0)
            unusable.append({NativeName::toText(path),
                             QStringLiteral("the folder cannot be read: ") + cause(errno)});
        std::sort(names.begin(), names.end());
        // The folder stays open during this loop because entry() looks up and opens each name
        // relative to it.
        for (const QByteArray& name : std::as_const(names))
            entry(::dirfd(dir), path, name);
        ::closedir(dir);
    }

    void entry(int folderDescriptor, const QByteArray& folderPath, const QByteArray& name)
    {
        const QByteArray path = folderPath + '/' + name;
        struct stat st {
        };
        // A link counts as what it leads to; one that leads nowhere is no file.
        if (::fstatat(folderDescriptor, name.constData(), &st, 0) != 0)
            return;
        if (S_ISDIR(st.st_mode)) {
            // The fstatat() above follows links, so a linked folder also counts as a subfolder
            // left out here.
            if (!recursive) {
                subfoldersLeft = true;
                return;
            }
            // Linked folders are not followed: a loop would never end.
            const int sub = ::openat(folderDescriptor, name.constData(),
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // ELOOP and ENOTDIR are what O_NOFOLLOW with O_DIRECTORY gives for a link, so a linked
            // folder is passed over without a report.
            if (sub >= 0)
                folder(sub, path);
            else if (errno != ELOOP && errno != ENOTDIR)
                unusable.append({NativeName::toText(path),
                                 QStringLiteral("the folder cannot be read: ") + cause(errno)});
        } else if (S_ISREG(st.st_mode) && isFlvName(name)) {
            // The walk can reach files deeper than a path can name, but later steps get only the
            // path. With a PATH_MAX of 4096, 4095 bytes still fit.
            if (fitsPathMax(path))
                files << path;
            else
                unusable.append({NativeName::toText(path), cause(ENAMETOOLONG)});
        }
    }
};

} // namespace

SourceFiles gatherSourceFiles(const QStringList& paths, bool recursive)
{
    SourceFiles sources;
    QSet<QString> seen;
    // Adds to files and roots together, so that an index means the same file in both. The first
    // mention of a file wins: one named directly and then found in a folder keeps its empty root.
    const auto add = [&](const QString& path, const QString& root) {
        const QString absolute = NativePath::absolute(path);
        if (!fitsPathMax(NativeName::toBytes(absolute))) {
            sources.unusable.append({absolute, cause(ENAMETOOLONG)});
            return;
        }
        const QString key = OutputNaming::fileKeys(absolute).last();
        if (seen.contains(key))
            return;
        seen.insert(key);
        sources.files << absolute;
        sources.roots << root;
    };
    for (const QString& path : paths) {
        const QByteArray native = NativeName::toBytes(path);
        // O_DIRECTORY makes the open itself the test for a folder, so what was tested is also what
        // gets read.
        const int folder = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            const QString root = NativePath::absolute(path);
            Walk walk;
            walk.recursive = recursive;
            walk.folder(folder, NativeName::toBytes(root));
            // The walk sorts names within each folder, which is not the order of whole paths. It
            // yields a/x.flv before a.flv, since a sorts before a.flv; as paths a.flv comes first,
            // because '.' is below '/'.
            std::sort(walk.files.begin(), walk.files.end());
            for (const QByteArray& file : std::as_const(walk.files))
                add(NativeName::toText(file), root);
            sources.unusable += walk.unusable;
            sources.subfoldersLeft = sources.subfoldersLeft || walk.subfoldersLeft;
            continue;
        }
        // Kept because stat() below may overwrite it: for a folder that exists but would not open,
        // the reason is the failure of open().
        const int error = errno;
        struct stat st {
        };
        // What exists and is no folder is added whatever its name; the .flv test applies only to
        // files found in folders.
        if (::stat(native.constData(), &st) != 0)
            sources.unusable.append({path, cause(errno)});
        else if (S_ISDIR(st.st_mode))
            sources.unusable.append(
                {path, QStringLiteral("the folder cannot be read: ") + cause(error)});
        else
            add(path, QString());
    }
    return sources;
}
