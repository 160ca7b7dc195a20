// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/widgets/run/RunWindow.h"

#include "resources/ControlIds.h"
#include "tests/support/BatchRows.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace
{

// The program folder, with a stored encoder image in it before the window starts: the fake
// engine runs no encoder, but the window puts its work copy in place before each launch.
QString programFolderWithImage(const TestSandbox& sandbox)
{
    QFile storedImage(sandbox.programFolder() + "mp22.dll");
    // An image that is already there is kept. A new one is closed, and so flushed to disk, when
    // this function returns.
    if (!storedImage.exists() && storedImage.open(QIODevice::WriteOnly))
        storedImage.write("stand-in for the encoder image\n");
    return sandbox.programFolder();
}

} // namespace

// The helper runs while shell, the first member, is initialised, so the image exists before dlg is
// built on that shell. The name picks the log and output folder: "stop" gives "stop.log" and
// "stop-out" under the sandbox root.
RunWindow::RunWindow(TestSandbox& sandbox, const QString& name)
    : shell(programFolderWithImage(sandbox)), dlg(shell),
      m_logPath(sandbox.root() + "/" + name + ".log"),
      m_outputFolder(sandbox.root() + "/" + name + "-out")
{
    dlg.OnInitDialog();
    QDir().mkpath(m_outputFolder);
    dlg.control<QLineEdit>(ControlId::kOutputFolder)->setText(m_outputFolder);
    // 320 x 240 passes the size checks of a start: both are even, at least 20 and below 2000.
    dlg.control<QLineEdit>(ControlId::kWidth)->setText("320");
    dlg.control<QLineEdit>(ControlId::kHeight)->setText("240");
    shell.onStart = [this](const QString&, qint64* processId) {
        return startFakeEngine(processId);
    };
}

// The log step goes first, so a launch is recorded whatever its script does, and a later "stop"
// step knows which log to append to. Each launch uses up one script: with two queued, a third
// launch only logs and ends.
bool RunWindow::startFakeEngine(qint64* processId)
{
    QStringList steps{"log:" + m_logPath};
    if (!scripts.isEmpty())
        steps += scripts.takeFirst();
    return QProcess::startDetached(QStringLiteral(FAKE_ENGINE), steps, QString(), processId);
}

void RunWindow::addFiles(const QStringList& paths)
{
    shell.fileChoices << paths;
    click(ControlId::kAdd);
}

void RunWindow::listRow(const QString& path, int duration, int start, int end)
{
    BatchRows::listSource(dlg, path, duration, start, end);
}

void RunWindow::click(int id)
{
    QTest::mouseClick(dlg.control(id), Qt::LeftButton);
}

QStringList RunWindow::statuses() const
{
    QStringList texts;
    for (int row = 0; row < BatchRows::rowCount(files()); ++row)
        texts << status(row);
    return texts;
}

QString RunWindow::status(int row) const
{
    // A row not listed yet reads as empty text, so tests can poll for a status before the row
    // appears.
    return row < BatchRows::rowCount(files()) ? BatchRows::cell(files(), row, 4) : QString();
}

QTreeView* RunWindow::files() const
{
    return BatchRows::fileList(dlg);
}

QTreeView* RunWindow::data() const
{
    return BatchRows::dataTable(dlg);
}

QString RunWindow::buttonText() const
{
    return qobject_cast<QPushButton*>(dlg.control(ControlId::kConvert))->text();
}

bool RunWindow::enabled(int id) const
{
    return dlg.control(id)->isEnabled();
}

QStringList RunWindow::engineLog() const
{
    QFile log(m_logPath);
    // Until the first engine has logged, there is no file and the list is empty.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

QString RunWindow::outputFolder() const
{
    return m_outputFolder;
}
