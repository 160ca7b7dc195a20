// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The Convert/Stop button, the locking of the controls and the output folder chooser.
#include "app/ClipmillDlg.h"

#include "app/Shell.h"
#include "contract/WorkFolders.h"
#include "profiles/ConversionSettings.h"
#include "profiles/ProfileCatalogue.h"
#include "resources/ControlIds.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace
{

// Locked while a batch or a probe chain runs, together with the option lists: everything a
// later job's command is built from, so no click mid-batch changes the next file.
constexpr std::array<int, 9> kBatchEditingControls{
    ControlId::kAdd,           ControlId::kRemove,       ControlId::kClear,
    ControlId::kEdit,          ControlId::kOutputFolder, ControlId::kBrowseOutput,
    ControlId::kQualitySlider, ControlId::kOriginalSize, ControlId::kCustomSize};

} // namespace

// Convert starts a batch with what the controls say; during a batch the same button is
// Stop. The run checks, converts and stops.
void CClipmillDlg::OnConvert()
{
    m_run->convertOrStop(
        {m_editOutputDir->text(), m_editWidth->text(), m_editHeight->text(), currentSettings()});
}

void CClipmillDlg::EnableControls(bool enable, bool relabel)
{
    for (int id : kBatchEditingControls)
        control(id)->setEnabled(enable);
    QWidget* convert = control(ControlId::kConvert);
    if (relabel)
        qobject_cast<QPushButton*>(convert)->setText(enable ? QStringLiteral("&Start")
                                                            : QStringLiteral("&Stop"));
    else
        convert->setEnabled(enable);

    const int outputType = m_comboOutputType->currentIndex();
    m_comboOutputType->setEnabled(enable);
    m_comboChannels->setEnabled(enable);
    m_comboVideoFormat->setEnabled(enable && outputType != ProfileCatalogue::Avi &&
                                   outputType != ProfileCatalogue::Mp3);
    m_comboQuality->setEnabled(enable);
    m_comboFrameSize->setEnabled(enable && outputType != ProfileCatalogue::Mp3);
    const bool customSize = m_comboVideoFormat->currentIndex() == ProfileCatalogue::GeneralMp4 &&
                            m_comboFrameSize->currentIndex() == ProfileCatalogue::CustomSize;
    m_editWidth->setEnabled(enable && customSize);
    m_editHeight->setEnabled(enable && customSize);
}

void CClipmillDlg::OnBrowseOutput()
{
    const QString folder = m_shell.chooseFolder(this, QStringLiteral("Choose Folder:"));
    if (folder.isEmpty())
        return;
    m_editOutputDir->setText(WorkFolders::withTrailingSeparator(folder));
}
