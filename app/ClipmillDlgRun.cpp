// What the window's run shows in the window: the rows of the two tables, the progress, the
// locked controls; and its messages and engine starts, which go through the seam.
#include "app/ClipmillDlg.h"

#include "app/Shell.h"
#include "sources/FormatSeconds.h"
#include "sources/SourceColumns.h"

#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>

int CClipmillDlg::sourceCount() const
{
    return m_listData->topLevelItemCount();
}

int CClipmillDlg::listedCount() const
{
    return m_listFiles->topLevelItemCount();
}

QString CClipmillDlg::sourcePath(int row) const
{
    const QTreeWidgetItem* data = m_listData->topLevelItem(row);
    return data ? data->text(kDataPath) : QString();
}

JobRow CClipmillDlg::jobRow(int row) const
{
    JobRow job;
    if (const QTreeWidgetItem* data = m_listData->topLevelItem(row)) {
        job.durationText = data->text(kDataDuration);
        job.startText = data->text(kDataStart);
        job.endText = data->text(kDataEnd);
    }
    return job;
}

void CClipmillDlg::listProbed(int row, int duration)
{
    QTreeWidgetItem* data = m_listData->topLevelItem(row);
    const QString seconds = QString::asprintf("%d", duration);
    data->setText(kDataDuration, seconds);
    data->setText(kDataStart, QStringLiteral("0"));
    data->setText(kDataEnd, seconds);
    auto* listed = new QTreeWidgetItem;
    listed->setText(kFilePath, data->text(kDataPath));
    listed->setText(kFileDuration, FormatSeconds(duration));
    listed->setText(kFileStart, QStringLiteral("00:00:00"));
    listed->setText(kFileEnd, FormatSeconds(duration));
    listed->setText(kFileStatus, QStringLiteral("Ready"));
    m_listFiles->insertTopLevelItem(row, listed);
}

void CClipmillDlg::dropPending(int row)
{
    delete m_listData->takeTopLevelItem(row);
}

QString CClipmillDlg::shownStatus(int row) const
{
    const QTreeWidgetItem* item = m_listFiles->topLevelItem(row);
    return item ? item->text(kFileStatus) : QString();
}

void CClipmillDlg::showStatus(int row, const QString& status)
{
    if (QTreeWidgetItem* item = m_listFiles->topLevelItem(row))
        item->setText(kFileStatus, status);
}

QString CClipmillDlg::shownReason(int row) const
{
    const QTreeWidgetItem* item = m_listFiles->topLevelItem(row);
    return item ? item->toolTip(kFileStatus) : QString();
}

void CClipmillDlg::showReason(int row, const QString& reason)
{
    if (QTreeWidgetItem* item = m_listFiles->topLevelItem(row))
        item->setToolTip(kFileStatus, reason);
}

void CClipmillDlg::showBatchLength(int seconds)
{
    m_progress->setRange(0, seconds);
    m_progress->setValue(0);
}

void CClipmillDlg::showPosition(int seconds)
{
    // The bar stays full for a position past the batch's end, as the Win32 bar does.
    m_progress->setValue(std::clamp(seconds, m_progress->minimum(), m_progress->maximum()));
}

void CClipmillDlg::showTime(const QString& text)
{
    m_staticTime->setText(text);
}

// Convert reads Stop through a batch and Start after it; a probe chain locks it instead.
void CClipmillDlg::showActivity(WindowRun::Activity activity)
{
    const bool batchEnded = m_shownActivity == WindowRun::Activity::Converting &&
                            activity != WindowRun::Activity::Converting;
    m_shownActivity = activity;
    if (batchEnded)
        EnableControls(true, true);
    switch (activity) {
    case WindowRun::Activity::Idle:
        if (!batchEnded)
            EnableControls(true, false);
        return;
    case WindowRun::Activity::Probing:
        EnableControls(false, false);
        return;
    case WindowRun::Activity::Converting:
        EnableControls(false, true);
        return;
    }
}

void CClipmillDlg::tell(const QString& text, const QString& caption, WindowRun::Notice notice)
{
    m_shell.messageBox(this, text, caption,
                       notice == WindowRun::Notice::Warning ? QMessageBox::Warning
                                                            : QMessageBox::Information,
                       QMessageBox::Ok);
}

bool CClipmillDlg::ask(const QString& text, const QString& caption)
{
    return m_shell.messageBox(this, text, caption, QMessageBox::Question,
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void CClipmillDlg::openFolder(const QString& folder)
{
    m_shell.openUrl(QUrl::fromLocalFile(folder));
}

bool CClipmillDlg::startProgram(const QString& program, qint64* processId)
{
    return m_shell.startDetached(program, processId);
}

quint32 CClipmillDlg::tickCount()
{
    return m_shell.tickCount();
}
