// The probe of added files: one engine run per pending file, which proves that its first
// frame decodes and learns its length before the file is listed.
#include "app/ClipmillDlg.h"

#include "app/Shell.h"
#include "run/ProbeCommand.h"
#include "sources/FormatSeconds.h"
#include "sources/SourceColumns.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTreeWidget>

void CClipmillDlg::ProbeNextFile()
{
    // Queued work, repaints among it, is done before the next engine run starts. A quit
    // request stays with the event loop that is asked to end, so nothing is re-posted.
    QCoreApplication::processEvents();
    if (m_bEnding)
        return; // the window closed meanwhile: no engine is started for it

    const int pending = m_listFiles->topLevelItemCount();
    if (pending >= m_listData->topLevelItemCount()) {
        EnableControls(true, false);
        m_bEngineFailureShown = false;
        return;
    }
    m_strProbeBitmap = probeBitmapPath(m_strBitmapDir, m_batch.beginProbe());
    QFile::remove(m_strProbeBitmap);
    const QByteArray command = probeCommand(
        m_strWorkDll, m_listData->topLevelItem(pending)->text(kDataPath), m_strProbeBitmap);
    LaunchEngine(command);
}

void CClipmillDlg::ProbeEnd(int duration)
{
    const int row = m_listFiles->topLevelItemCount();
    QTreeWidgetItem* data = m_listData->topLevelItem(row);
    if (!data)
        return;
    const QImage firstFrame = duration > 0 ? QImage(m_strProbeBitmap) : QImage();
    if (firstFrame.width() < 1 || firstFrame.height() < 1) {
        // An engine that could not be started has said so once already.
        if (!m_bEngineStartFailed)
            m_shell.messageBox(this, QStringLiteral("Failed to load: ") + data->text(kDataPath),
                               QStringLiteral("Warning"), QMessageBox::Information,
                               QMessageBox::Ok);
        delete m_listData->takeTopLevelItem(row);
        ProbeNextFile();
        return;
    }
    QFile::remove(m_strProbeBitmap);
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
    ProbeNextFile();
}
