#include "app/ClipmillDlg.h"

#include "run/EngineLink.h"

void CClipmillDlg::CreateEngineLink()
{
    m_engineLink = new EngineLink(this);
}

void CClipmillDlg::StartJob(const QString&) {}
void CClipmillDlg::LaunchEngine(const QByteArray&) {}
void CClipmillDlg::OnEngineMessage(int, int) {}
void CClipmillDlg::OnConvert() {}
void CClipmillDlg::EnableControls(bool, bool) {}
void CClipmillDlg::OnBrowseOutput() {}
void CClipmillDlg::ProbeNextFile() {}
