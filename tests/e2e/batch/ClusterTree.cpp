// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/batch/ClusterTree.h"

#include "contract/OutputClaim.h"
#include "tests/e2e/engine/EngineHarness.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cmath>

namespace ClusterTree
{

namespace
{

// Names a shell would split, expand or run; a line break ends a printed line.
const char* const kAwkward[] = {
    "2010/a/clip.flv",
    "2011/b/clip.flv",
    "2010/my clip's \"best\".flv",
    "2010/$(touch INJECTED-sub).flv",
    "2010/; touch INJECTED-semi &.flv",
    "2011/evil\ntouch INJECTED-lf #.flv",
    "2011/tab\there.flv",
    "2011/caf\xc3\xa9 \xe6\x98\xa0\xe7\x94\xbb.flv",
    "2011/back\\slash `touch INJECTED-tick`.flv",
    "2012/-dash.flv",
    "2012/c1.flv",
    "2012/c2.flv",
    "2012/c3.flv",
    "2012/c4.flv",
    "2012/c5.flv",
    "2012/c6.flv",
    "2012/c7.flv",
    "2012/c8.flv",
    "2013/d1.flv",
    "2013/d2.flv",
    "2013/d3.flv",
};

// One name for each touch command in kAwkward. injectedFiles() matches these names exactly, so the
// two lists must change together.
const char* const kInjected[] = {"INJECTED-sub", "INJECTED-semi", "INJECTED-lf", "INJECTED-tick"};

bool copyTo(const QString& from, const QString& to)
{
    // QFile::copy neither makes the target's folder nor overwrites a file, so the folder comes
    // first, and a target already there makes this return false.
    QDir().mkpath(QFileInfo(to).path());
    return QFile::copy(from, to);
}

} // namespace

bool make(const QString& root, Tree* tree)
{
    tree->in = root + QStringLiteral("/in");
    tree->out = root + QStringLiteral("/out");
    tree->work = root + QStringLiteral("/work");
    for (const QString& folder : {tree->in, tree->out, tree->work})
        QDir().mkpath(folder);
    // Both clips lie beside the in folder, not below it, so a recursive run over in does not meet
    // them.
    const QString clip = root + QStringLiteral("/clip.flv");
    const QString wide = root + QStringLiteral("/wide.flv");
    if (!EngineHarness::makeClip(clip, 2, "160x120") ||
        !EngineHarness::makeClip(wide, 2, "640x480"))
        return false;
    for (const char* name : kAwkward) {
        const QString path = tree->in + QLatin1Char('/') + QString::fromUtf8(name);
        if (!copyTo(clip, path))
            return false;
        tree->good << path;
    }
    // Long enough to be met while it converts: the picture repeated, its packets copied.
    tree->longSource = tree->in + QStringLiteral("/2013/long.flv");
    QFile list(root + QStringLiteral("/long.txt"));
    if (!list.open(QIODevice::WriteOnly))
        return false;
    // Fifty entries of a 2-second clip make a source of about 100 seconds. The path stands in
    // single quotes in the list, so root must not contain one.
    for (int part = 0; part < 50; ++part)
        list.write("file '" + QFile::encodeName(wide) + "'\n");
    // The list is read by its name next, so closing it first puts the buffered lines on disk.
    list.close();
    if (!EngineHarness::makeMedia(
            tree->longSource, {"-f", "concat", "-safe", "0", "-i", list.fileName(), "-c", "copy"}))
        return false;
    tree->good << tree->longSource;
    tree->truncated = tree->in + QStringLiteral("/bad/truncated.flv");
    QFile whole(wide);
    QFile cut(tree->truncated);
    // Opening a file for writing does not make its folder, so bad must exist before cut is opened.
    QDir().mkpath(QFileInfo(tree->truncated).path());
    if (!whole.open(QIODevice::ReadOnly) || !cut.open(QIODevice::WriteOnly))
        return false;
    // Keeping the first third leaves the start of the file intact and cuts the stream off partway.
    // The file is not added to good, so outputProblems() expects no output for it.
    cut.write(whole.read(whole.size() / 3));
    return true;
}

QString outputOf(const Tree& tree, const QString& source)
{
    // Only the last extension is replaced: in/2010/a/clip.flv gives out/2010/a/clip.avi. Keeping
    // the subfolders keeps it apart from the output of 2011/b/clip.flv.
    const QString relative = QDir(tree.in).relativeFilePath(source);
    return tree.out + QLatin1Char('/') + relative.left(relative.lastIndexOf(QLatin1Char('.'))) +
           QStringLiteral(".avi");
}

QString readmeCommands(const QString& marker, const Tree& tree)
{
    QFile readme(qEnvironmentVariable("REEL_SOURCE_DIR") + QStringLiteral("/README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return QString();
    const QStringList lines = QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'));
    QStringList block;
    // The added empty line ends a block that runs to the end of the readme, so it is tested like
    // the others.
    for (const QString& line : lines + QStringList{QString()}) {
        if (line.startsWith(QLatin1String("    "))) {
            // Only the four spaces of the code block go; deeper indentation stays part of the
            // command.
            block << line.mid(4);
            continue;
        }
        // Any line without the indentation ends a block, a blank one too, so commands parted by a
        // blank line are separate blocks and the first that holds the marker wins.
        if (block.join(QLatin1Char('\n')).contains(marker))
            break;
        block.clear();
    }
    QString commands = block.join(QLatin1Char('\n'));
    if (!commands.contains(marker))
        return QString();
    // This is plain text replacement, so a longer path keeps its tail: /shared/flash/2010 becomes
    // the in folder followed by /2010.
    commands.replace(QStringLiteral("/shared/flash"), tree.in);
    commands.replace(QStringLiteral("/shared/out"), tree.out);
    return commands + QLatin1Char('\n');
}

QStringList sortedSources(const Tree& tree)
{
    QStringList sources = tree.good;
    sources << tree.truncated;
    // QString's own order goes by UTF-16 units and can differ from byte order for characters
    // outside the basic plane, so the encoded names are compared. Here "2010/$(touch..." comes
    // first and bad/truncated.flv last, as 'b' sorts after '2'.
    std::sort(sources.begin(), sources.end(), [](const QString& a, const QString& b) {
        return QFile::encodeName(a) < QFile::encodeName(b);
    });
    return sources;
}

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    // The System flag also lists entries such as broken links and sockets, so strays of that kind
    // are not overlooked.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order; sorting lets outputProblems() compare this list with its own
    // sorted one.
    files.sort();
    return files;
}

QString outputProblems(const Tree& tree, const QStringList& extra)
{
    QStringList problems;
    QStringList expected = extra;
    for (const QString& source : tree.good) {
        const QString output = outputOf(tree, source);
        expected << QDir(tree.out).relativeFilePath(output);
        const double want = EngineHarness::duration(EngineHarness::probe(source));
        const double got = EngineHarness::duration(EngineHarness::probe(output));
        // Existence is tested first, so a missing output is not reported as a wrong length. A
        // length may be off by half a second or 2%, whichever is more: 0.5 s for a 2 s source, 2 s
        // for one of 100 s.
        if (!QFileInfo(output).isFile())
            problems << QStringLiteral("no output for %1").arg(source);
        else if (std::abs(got - want) > std::max(0.5, want / 50))
            problems << QStringLiteral("%1 is %2 s long; its source %3 s")
                            .arg(output)
                            .arg(got)
                            .arg(want);
    }
    expected.sort();
    const QStringList found = filesBelow(tree.out);
    // With both lists sorted, one comparison catches missing and unexpected files alike, which
    // includes an output of the truncated source unless extra names it.
    if (found != expected)
        problems << QStringLiteral("the output folder holds [%1]; expected [%2]")
                        .arg(found.join(QStringLiteral(" | ")),
                             expected.join(QStringLiteral(" | ")));
    return problems.join(QLatin1Char('\n'));
}

QStringList injectedFiles(const Tree& tree)
{
    QStringList ran;
    // The search starts at the parent of in, which make() also gives out and work, so a file is
    // found wherever a command ran. The whole file name must match, because the awkward sources
    // contain these words themselves.
    QDirIterator it(QFileInfo(tree.in).path(), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        for (const char* name : kInjected) {
            if (QFileInfo(path).fileName() == QLatin1String(name))
                ran << path;
        }
    }
    return ran;
}

bool runShell(const Tree& tree, const QString& script, QByteArray* output, int* exitCode,
              const QStringList& environment, int timeoutMs)
{
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The build's folder goes first, so its reelpress-batch is found before an installed one.
    env.insert(QStringLiteral("PATH"),
               qEnvironmentVariable("REEL_BIN_DIR") + QLatin1Char(':') + env.value("PATH"));
    // Entries have the form NAME=value and split at the first '=', so A=b=c sets A to b=c. They
    // come after PATH is set, so a PATH entry replaces it.
    for (const QString& entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    shell.setProcessEnvironment(env);
    shell.setWorkingDirectory(tree.work);
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    // On this path exitCode is left untouched, so callers must check the return value before
    // reading it. The output received until then is still handed over.
    if (!shell.waitForFinished(timeoutMs)) {
        shell.kill();
        shell.waitForFinished(5000);
        *output = shell.readAll();
        return false;
    }
    *output = shell.readAll();
    *exitCode = shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
    return true;
}

} // namespace ClusterTree
