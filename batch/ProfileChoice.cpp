// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/ProfileChoice.h"

#include "batch/CatalogueNames.h"
#include "contract/LeadingNumber.h"
#include "profiles/ConversionRules.h"
#include "profiles/ProfileCatalogue.h"
#include "profiles/ProfileLists.h"
#include "run/FrameSizeRules.h"

#include <QRegularExpression>

#include <algorithm>

using namespace ProfileCatalogue;

namespace
{

// Turns a choice of type, format, size, quality or bitrate, and channels into conversion settings,
// or into the reason it is refused. The order is fixed because each step picks the lists for the
// next: the type gives the formats, then type and format together give the sizes, bitrates and
// channels. What is left out keeps its default, and the first refusal ends the work.
constexpr int kCustomEntry = 0;

bool offersCustom(FrameSizeKind kind)
{
    return kind == FrameSizeKind::CustomOrOriginal || kind == FrameSizeKind::CustomThenSizes;
}

// Index of the entry of list whose bitrate is kbits, or -1.
int entryOfBitrate(const QStringList& list, int kbits)
{
    for (int i = 0; i < list.size(); ++i) {
        if (BitrateValue(list.at(i)) == kbits)
            return i;
    }
    return -1;
}

// The slider reaches as far as the longest bitrate list.
int widestSliderPosition()
{
    int widest = 0;
    // The loop takes PspMp4 as the last BitrateList value; a list placed after it would not be
    // counted here or in everyBitrateEntry.
    for (int list = 0; list <= int(BitrateList::PspMp4); ++list)
        widest = qMax(widest, int(bitrateEntries(BitrateList(list)).size()) - 1);
    return widest;
}

ResolvedProfile refused(const QString& error)
{
    return {ConversionSettings{}, error};
}

} // namespace

QStringList everyBitrateEntry()
{
    QList<int> kbits;
    for (int list = 0; list <= int(BitrateList::PspMp4); ++list) {
        for (const QString& entry : bitrateEntries(BitrateList(list)))
            kbits << BitrateValue(entry);
    }
    // std::unique drops only equal neighbours, so the sort must come first: 128, 64, 128 becomes
    // 64, 128, 128 and then 64, 128.
    std::sort(kbits.begin(), kbits.end());
    kbits.erase(std::unique(kbits.begin(), kbits.end()), kbits.end());
    QStringList entries;
    for (int k : kbits)
        entries << QStringLiteral("%1 kbits/s").arg(k);
    return entries;
}

ResolvedProfile resolveProfile(const ProfileChoice& choice)
{
    ConversionSettings settings;
    settings.outputType = kStartOutputType;
    const QStringList types = ProfileCatalogue::outputTypeNames();
    if (!choice.type.isEmpty()) {
        const auto type = CatalogueNames::find(choice.type, types, QStringLiteral("output type"));
        if (type.index < 0)
            return refused(type.error);
        settings.outputType = type.index;
    }
    const QString typeName = types.value(settings.outputType);

    // Format 0 serves only to learn the type's formats and its default one; the lists are read
    // again below once the format is settled.
    ProfileLists lists = *profileLists(settings.outputType, 0);
    settings.videoFormat = lists.formatDefault;
    if (!choice.format.isEmpty()) {
        const auto format = CatalogueNames::find(choice.format, lists.formats,
                                                 QStringLiteral("%1 format").arg(typeName));
        if (format.index < 0)
            return refused(format.error);
        settings.videoFormat = format.index;
    }
    lists = *profileLists(settings.outputType, settings.videoFormat);

    settings.widthText = lists.widthText;
    settings.heightText = lists.heightText;
    settings.frameSize = lists.sizeDefault;
    if (!choice.size.isEmpty()) {
        if (lists.sizeKind == FrameSizeKind::None)
            return refused(QStringLiteral("%1 has no frame size").arg(typeName));
        const QString what =
            QStringLiteral("size of %1").arg(lists.formats.value(settings.videoFormat));
        const auto size = CatalogueNames::find(choice.size, lists.sizes, what);
        static const QRegularExpression custom(QStringLiteral("^(\\d+)x(\\d+)$"));
        const QRegularExpressionMatch wh = custom.match(choice.size.trimmed());
        // An entry of the list wins over a typed size, so the pattern counts only when the lookup
        // found nothing. Text that is neither gets the lookup's own error.
        if (size.index >= 0) {
            settings.frameSize = size.index;
        } else if (wh.hasMatch() && offersCustom(lists.sizeKind)) {
            settings.frameSize = kCustomEntry;
            settings.widthText = wh.captured(1);
            settings.heightText = wh.captured(2);
        } else {
            return refused(size.error);
        }
    }
    // A size entry is written into the width and height the builders read.
    const bool sizesFromEntry =
        lists.sizeKind == FrameSizeKind::Sizes ||
        (lists.sizeKind == FrameSizeKind::CustomThenSizes && settings.frameSize != kCustomEntry);
    // The default size reaches this point unchecked, so the index is tested before at() uses it.
    if (sizesFromEntry && settings.frameSize >= 0 && settings.frameSize < lists.sizes.size()) {
        const SizeTexts texts = sizeTextsOfEntry(lists.sizes.at(settings.frameSize));
        settings.widthText = texts.width;
        settings.heightText = texts.height;
    }

    // Both end in bitrateText, where the bitrate would silently overwrite the quality.
    if (choice.quality && choice.bitrate)
        return refused(QStringLiteral("choose the quality or the bitrate, not both"));
    int bitrate = lists.bitrateDefault;
    if (choice.quality) {
        // The limit is the longest list's, not this format's, so one range holds for every format.
        // If the longest list had 12 entries and this one 8, position 11 would pass and become 7,
        // while 12 would be refused.
        if (*choice.quality < 0 || *choice.quality > widestSliderPosition())
            return refused(
                QStringLiteral("the quality slider goes from 0 to %1").arg(widestSliderPosition()));
        // As the window's slider: a position past the end of a shorter list means its
        // highest bitrate.
        bitrate = qMin(*choice.quality, int(lists.bitrates.size()) - 1);
    }
    // An empty bitrate list makes a chosen quality come out as -1; value() then gives an empty
    // text, where at() would be out of range.
    settings.bitrateText = lists.bitrates.value(bitrate);
    if (choice.bitrate) {
        // With bitratesKept, a bitrate from any list is accepted, not only one this format lists.
        const QStringList offered = lists.bitratesKept ? everyBitrateEntry() : lists.bitrates;
        const int entry = entryOfBitrate(offered, *choice.bitrate);
        if (entry < 0)
            return refused(QStringLiteral("%1 offers no bitrate of %2 kbit/s; it offers %3")
                               .arg(lists.formats.value(settings.videoFormat))
                               .arg(*choice.bitrate)
                               .arg(offered.join(QLatin1String(", "))));
        settings.bitrateText = offered.at(entry);
    }

    settings.channels = lists.channelDefault;
    if (!choice.channels.isEmpty()) {
        const auto channels = CatalogueNames::find(
            choice.channels, lists.channels, QStringLiteral("channel choice of %1").arg(typeName));
        if (channels.index < 0)
            return refused(channels.error);
        settings.channels = channels.index;
    }

    // Checked last, on the final texts, so default, listed and typed sizes all pass through the
    // same rules.
    const QString refusal =
        frameSizeRefusal(leadingNumber(settings.widthText), leadingNumber(settings.heightText));
    // A null string means accepted; an empty one that is not null would count as a refusal.
    if (!refusal.isNull())
        return refused(refusal);
    return {settings, QString()};
}
