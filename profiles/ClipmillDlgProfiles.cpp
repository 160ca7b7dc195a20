/*
 * Gives the dialog's option handlers empty bodies, so calling them changes nothing;
 * CurrentSettings() returns default settings, and BuildCommand() returns an empty command whatever
 * paths it is passed.
 */
#include "app/ClipmillDlg.h"

#include "profiles/ConversionSettings.h"

void CClipmillDlg::FillOutputTypeOptions() {}
void CClipmillDlg::FillMp4FormatOptions() {}
void CClipmillDlg::ApplyFrameSizeChoice() {}
void CClipmillDlg::SyncQualitySlider() {}
ConversionSettings CClipmillDlg::CurrentSettings() const
{
    return {};
}
QByteArray CClipmillDlg::BuildCommand(const QString&, const QString&) const
{
    return {};
}
void CClipmillDlg::OnOutputTypeChange() {}
void CClipmillDlg::OnVideoFormatChange() {}
void CClipmillDlg::OnFrameSizeChange() {}
void CClipmillDlg::OnQualityScroll() {}
void CClipmillDlg::OnCustomSize() {}
void CClipmillDlg::OnOriginalSize() {}
