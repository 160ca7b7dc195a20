// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/ProfileListing.h"

#include "batch/CatalogueNames.h"
#include "batch/ProfileChoice.h"
#include "batch/StreamCopy.h"
#include "profiles/ConversionRules.h"
#include "profiles/ProfileCatalogue.h"

namespace
{

// Builds the whole listing as one string: it walks the output types, asks profileLists for the
// lists of each format in turn, and appends the sizes, bitrates and channels as indented text. The
// small helpers turn one list into one line and put "*" right after the entry whose index is the
// default. Nothing is kept between calls, and the text is returned rather than printed.
QString entries(const QStringList& list, int selected)
{
    QStringList marked;
    for (int i = 0; i < list.size(); ++i)
        marked << list.at(i) + (i == selected ? QStringLiteral("*") : QString());
    return marked.join(QLatin1String(", "));
}

// Shows the number BitrateValue reads from an entry, not the entry's own text, because --bitrate
// takes plain kbit/s; the unit follows once at the end.
QString bitrates(const QStringList& list, int selected)
{
    QStringList marked;
    for (int i = 0; i < list.size(); ++i)
        marked << QString::number(BitrateValue(list.at(i))) +
                      (i == selected ? QStringLiteral("*") : QString());
    return marked.join(QLatin1Char(' ')) + QStringLiteral(" kbit/s");
}

QString sizes(const ProfileLists& lists)
{
    using ProfileCatalogue::FrameSizeKind;
    if (lists.sizeKind == FrameSizeKind::None)
        return QStringLiteral("none (sound only)");
    QString text = entries(lists.sizes, lists.sizeDefault);
    // These two kinds also take a size typed as WxH, so the hint follows the entries, with the
    // width and height texts the lists start with.
    if (lists.sizeKind == FrameSizeKind::CustomOrOriginal ||
        lists.sizeKind == FrameSizeKind::CustomThenSizes)
        text += QStringLiteral("; or WxH for Custom (even, 20 to 1998; Custom alone: %1x%2)")
                    .arg(lists.widthText, lists.heightText);
    return text;
}

} // namespace

QString profileListing()
{
    QString text = QStringLiteral(
        "Choose with --type, --format, --size, --channels (an entry, or the part before its\n"
        "\"(\", in any case, punctuation left out) and --quality (the position in the bitrate\n"
        "list, from 0) or --bitrate (kbit/s). * marks what a left-out option chooses; without\n"
        "--type: mp4.\n");
    const QStringList types = ProfileCatalogue::outputTypeNames();
    for (int type = 0; type < types.size(); ++type) {
        // Format 0 is asked for only to learn how many formats the type has; a type without lists
        // is left out of the listing.
        const std::optional<ProfileLists> first = profileLists(type, 0);
        if (!first)
            continue;
        text += QStringLiteral("\n%1   --type %2\n")
                    .arg(types.at(type), CatalogueNames::shortName(types.at(type)));
        for (int format = 0; format < first->formats.size(); ++format) {
            // The dereference relies on profileLists giving a value for any index below
            // formats.size().
            const ProfileLists lists = *profileLists(type, format);
            text += QStringLiteral("  --format \"%1\"%2\n")
                        .arg(lists.formats.at(format),
                             format == lists.formatDefault ? QStringLiteral("*") : QString());
            text += QStringLiteral("      sizes:     %1\n").arg(sizes(lists));
            text += QStringLiteral("      bitrates:  %1\n")
                        .arg(bitrates(lists.bitrates, lists.bitrateDefault));
            if (lists.bitratesKept)
                text += QStringLiteral("                 (the list the window shows after "
                                       "start-up; --bitrate takes any bitrate of the lists "
                                       "above)\n");
            text += QStringLiteral("      channels:  %1\n")
                        .arg(entries(lists.channels, lists.channelDefault));
        }
        // Copying streams is not one of the catalogue's formats, so its entry is written by hand
        // after the last MP4 format. The comparison needs the order of outputTypeNames() to match
        // the OutputType values.
        if (type == ProfileCatalogue::OutputType::Mp4)
            text += QStringLiteral("  --format same   \"%1\"\n"
                                   "      H.264 video and AAC or MP3 sound copied, other sound "
                                   "made AAC;\n"
                                   "      no sizes, bitrates or channels; other video fails "
                                   "unless --fallback\n"
                                   "      names an MP4 format above for it\n")
                        .arg(StreamCopy::formatName());
    }
    return text;
}
