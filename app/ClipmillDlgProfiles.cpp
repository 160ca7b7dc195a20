// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ClipmillDlg.h"

#include "profiles/ConversionSettings.h"
#include "profiles/ProfileCatalogue.h"
#include "profiles/ProfileLists.h"
#include "resources/FittingComboBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <optional>

using namespace ProfileCatalogue;

namespace
{

// Fills the window's option lists from the profile catalogue and reads them back for a conversion.
// A new output type refills formats, channels, sizes and bitrates, and may continue into the fill
// for the selected video format, which applies its own bitrates and sizes on top. The frame size
// choice then decides whether the width and height edits can be typed in or are filled from the
// chosen entry. The lists' current indices are the keys into the catalogue, so the order of
// entries must match it.
void refill(QComboBox* list, const QStringList& entries, int selected)
{
    list->clear();
    list->addItems(entries);
    // QComboBox selects the first entry by itself when items enter an empty list, so the wanted
    // index is set afterwards; -1 leaves nothing selected.
    list->setCurrentIndex(selected);
    if (auto* fitting = qobject_cast<FittingComboBox*>(list))
        fitting->fitEntries();
}

// Without a refill the entries stay: a selected of 2 moves to the third entry, and a negative one
// leaves the list untouched.
void apply(QComboBox* list, const ListChange& change)
{
    if (change.refill)
        refill(list, change.entries, change.selected);
    else if (change.selected >= 0)
        list->setCurrentIndex(change.selected);
}

} // namespace

void CClipmillDlg::FillOutputTypeOptions()
{
    const int outputType = m_comboOutputType->currentIndex();
    const OutputTypeProfile* profile = outputTypeProfile(outputType);
    const std::optional<OutputTypeChange> change = outputTypeChange(outputType);
    if (!profile || !change)
        return;
    apply(m_comboVideoFormat, change->formats);
    // The list is only ever shown here, so a profile without this flag leaves its visibility as it
    // was.
    if (profile->showVideoFormat)
        m_comboVideoFormat->show();
    m_comboVideoFormat->setEnabled(profile->videoFormatEnabled);
    apply(m_comboChannels, change->channels);
    // A null label keeps the present text; an empty but non-null one would blank it.
    if (!profile->qualityLabel.isNull())
        m_staticQualityLabel->setText(profile->qualityLabel);
    m_comboFrameSize->setEnabled(profile->frameSizeEnabled);
    apply(m_comboFrameSize, change->sizes);
    m_comboQuality->setEnabled(true);
    apply(m_comboQuality, change->bitrates);
    m_editWidth->setText(change->widthText);
    m_editHeight->setText(change->heightText);
    m_editWidth->setEnabled(false);
    m_editHeight->setEnabled(false);
    // Has to come last: it reads the format index that was applied above, and its bitrates, sizes
    // and texts must win over those of the output type.
    if (change->videoFormatFills)
        FillMp4FormatOptions();
}

void CClipmillDlg::FillMp4FormatOptions()
{
    // Looked up by output type and format together; with no result, what the output type filled in
    // stays.
    const std::optional<VideoFormatChange> change =
        videoFormatChange(m_comboOutputType->currentIndex(), m_comboVideoFormat->currentIndex());
    if (!change)
        return;
    apply(m_comboQuality, change->bitrates);
    apply(m_comboFrameSize, change->sizes);
    m_editWidth->setText(change->widthText);
    m_editHeight->setText(change->heightText);
    m_editWidth->setEnabled(false);
    m_editHeight->setEnabled(false);
}

void CClipmillDlg::ApplyFrameSizeChoice()
{
    const int choice = m_comboFrameSize->currentIndex();
    auto unlockEdits = [this](bool unlock) {
        m_editWidth->setEnabled(unlock);
        m_editHeight->setEnabled(unlock);
    };
    switch (frameSizeKind(m_comboOutputType->currentIndex(), m_comboVideoFormat->currentIndex())) {
    case FrameSizeKind::CustomOrOriginal:
        // The texts stay as they are in this mode; only the lock changes, and entries other than
        // these two change nothing.
        if (choice == CustomSize || choice == OriginalSize)
            unlockEdits(choice == CustomSize);
        return;
    case FrameSizeKind::CustomThenSizes:
        if (choice == CustomSize) {
            unlockEdits(true);
            return;
        }
        // Past the custom entry, this list holds sizes that are read from their text just like the
        // plain size list.
        [[fallthrough]];
    case FrameSizeKind::Sizes: {
        // The index is -1 while nothing is selected, and there is no text to read then.
        if (choice < 0 || choice >= m_comboFrameSize->count())
            return;
        const SizeTexts size = sizeTextsOfEntry(m_comboFrameSize->itemText(choice));
        m_editWidth->setText(size.width);
        m_editHeight->setText(size.height);
        unlockEdits(false);
        return;
    }
    case FrameSizeKind::None:
    case FrameSizeKind::ByDeviceFormat:
        return;
    }
}

void CClipmillDlg::SyncQualitySlider()
{
    const QSignalBlocker quiet(m_sliderQuality); // the window's own change, no user action
    // Slider positions are list indices, so five bitrates give 0 to 4. An empty list asks for 0 to
    // -1, which Qt narrows to 0 alone.
    m_sliderQuality->setRange(0, m_comboQuality->count() - 1);
    m_sliderQuality->setValue(m_comboQuality->currentIndex());
}

// Indices are passed on as they stand, -1 for no selection, while bitrate, width and height travel
// as the text shown.
ConversionSettings CClipmillDlg::currentSettings() const
{
    ConversionSettings settings;
    settings.outputType = m_comboOutputType->currentIndex();
    settings.videoFormat = m_comboVideoFormat->currentIndex();
    settings.frameSize = m_comboFrameSize->currentIndex();
    settings.widthText = m_editWidth->text();
    settings.heightText = m_editHeight->text();
    settings.bitrateText = m_comboQuality->currentText();
    settings.channels = m_comboChannels->currentIndex();
    return settings;
}

void CClipmillDlg::OnOutputTypeChange()
{
    FillOutputTypeOptions();
}

void CClipmillDlg::OnVideoFormatChange()
{
    FillMp4FormatOptions();
    SyncQualitySlider();
}

void CClipmillDlg::OnFrameSizeChange()
{
    ApplyFrameSizeChoice();
}

void CClipmillDlg::OnQualityScroll()
{
    // An output type change keeps the slider's range, so it may stand beyond the end of a
    // shorter bitrate list; the far right then means the highest bitrate there is, and the
    // list never loses its selection.
    const int last = m_comboQuality->count() - 1;
    // With the slider at 5 and three bitrates, last is 2 and the third entry is selected.
    m_comboQuality->setCurrentIndex(qMin(m_sliderQuality->sliderPosition(), last));
}

void CClipmillDlg::OnCustomSize()
{
    // Selecting the entry that is already current emits no index change, so the edits are updated
    // by a direct call.
    m_comboFrameSize->setCurrentIndex(CustomSize);
    ApplyFrameSizeChoice();
}

void CClipmillDlg::OnOriginalSize()
{
    m_comboFrameSize->setCurrentIndex(OriginalSize);
    ApplyFrameSizeChoice();
}
