// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchOptions.h"

#include "batch/CatalogueNames.h"
#include "batch/StreamCopy.h"
#include "contract/LicenceNotice.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace
{

// Turns the command line of the batch program into a BatchOptions value or a single usage error.
// Parser holds the option definitions, and batchUsage() and parseBatchArguments() each build one,
// so the help text and the parsing rest on the same list. The text readers number(), timeSeconds()
// and parseTrim() answer nullopt for bad text, and parseBatchArguments() words the refusal.
// Options that contradict each other are refused here, before a session is made from them.
constexpr char kDefaultEncoderName[] = "ffmpeg";

// Added by batchUsage() after the option list that Qt generates. The exit statuses told here have
// to stay in step with those the session returns.
constexpr char kUsageEnd[] =
    "\n"
    "Each output is named after its source, with the extension of the output type, in the\n"
    "output folder; that folder must exist, it is not created.\n"
    "\n"
    "Exit status:\n"
    "  0    every file was converted (or kept by --resume, its command printed, or its\n"
    "       output good)\n"
    "  1    a file failed or its output is broken, or no file was found; each is named\n"
    "       with its reason\n"
    "  2    bad usage\n"
    "  128+N  stopped by signal N, half-written outputs removed: 130 Ctrl-C, 129 SIGHUP,\n"
    "         131 SIGQUIT, 143 SIGTERM, 141 standard output closed\n"
    "\n"
    "Examples:\n"
    "  $ reelpress-batch --format \"iPod (H.264)\" -o ~/Videos/ipod ~/Videos/flash\n"
    "  $ reelpress-batch --print-commands --type avi -o out in | parallel\n"
    "  $ reelpress-batch --check --remove-broken --type avi -o out in\n"
    "  $ reelpress-batch --slurm-script -r --keep-tree --type avi -o out in > convert.sh\n"
    "  $ sh convert.sh\n";

// The options are members so that parseBatchArguments() can ask for them by object instead of by a
// repeated name. Their initialisers run before the constructor's body, which hands them to the
// parser; an option that is declared but not added there is unknown on the command line and absent
// from the help.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption recursive{{"r", "recursive"}, "Search the folders' subfolders too."};
    QCommandLineOption jobs{
        {"j", "jobs"}, "Convert <n> files at a time (default: one per core).", "n"};
    QCommandLineOption type{"type", "Output type: avi, mpeg, wmv, mp3, mp4 (default) or 3gp.",
                            "name"};
    // "same" is no ordinary format name: StreamCopy::isChosenBy() picks it out during parsing, and
    // the format is then cleared.
    QCommandLineOption format{"format",
                              "Video format of the output type, e.g. \"iPod (H.264)\"; for MP4 "
                              "also \"same\": the source's streams copied, not re-encoded.",
                              "name"};
    QCommandLineOption fallback{
        "fallback",
        "With --format same: the MP4 format to re-encode sources whose video cannot be "
        "copied into MP4.",
        "name"};
    QCommandLineOption size{"size",
                            "Frame size: an entry such as 320x240, original, or WxH where the "
                            "format offers \"Custom...\".",
                            "size"};
    QCommandLineOption quality{"quality",
                               "Quality slider position: 0 for the lowest bitrate of the format, "
                               "1 for the next, ...; past the last, the highest.",
                               "n"};
    QCommandLineOption bitrate{"bitrate", "A bitrate of the format's list, in kbit/s.", "kbits"};
    QCommandLineOption channels{"channels", "Audio channels: mono or stereo.", "name"};
    QCommandLineOption trim{"trim", "Convert only this part of each file (hh:mm:ss-hh:mm:ss).",
                            "range"};
    QCommandLineOption out{
        {"o", "out"}, "Output folder, which must exist (default: the current folder).", "dir"};
    QCommandLineOption json{"json", "Write one JSON object per file to standard output."};
    QCommandLineOption quiet{{"q", "quiet"}, "Write only errors to standard error."};
    QCommandLineOption printCommands{
        "print-commands",
        "Print one encoder command line per file for a POSIX shell instead of running them."};
    QCommandLineOption encoder{"encoder", "The encoder printed commands run (default: ffmpeg).",
                               "program"};
    QCommandLineOption check{"check",
                             "Check the outputs that printed commands made (with the same options "
                             "and files) against their sources instead of converting."};
    QCommandLineOption removeBroken{"remove-broken", "With --check: remove broken outputs."};
    QCommandLineOption keepTree{"keep-tree",
                                "With -r: each output at its source's path below the output "
                                "folder, relative to the folder it was found in."};
    QCommandLineOption resume{"resume",
                              "Convert only files whose output is missing or fails the check; "
                              "good outputs are skipped."};
    QCommandLineOption shard{"shard",
                             "Take only the files whose place in the sorted order is <i> modulo "
                             "<n>, for task i of n.",
                             "i/n"};
    QCommandLineOption print0{"print0",
                              "Print the commands separated by NUL (for parallel -0, xargs -0), "
                              "so that any name can be carried."};
    QCommandLineOption slurmScript{"slurm-script",
                                   "Print a script that submits this run as a Slurm job array of "
                                   "--shard tasks with --resume, and its --check after it."};
    QCommandLineOption shardCount{"shard-count",
                                  "With --slurm-script: the number of tasks (default: one per "
                                  "10 files, at most the cluster's MaxArraySize - 1).",
                                  "n"};
    QCommandLineOption listProfiles{"list-profiles",
                                    "Print the output types, formats, sizes and bitrates."};
    QCommandLineOption help{{"h", "help"}, "Show this help."};
    QCommandLineOption version{"version", "Show the version."};

    Parser()
    {
        parser.setApplicationDescription(
            "Converts Flash videos (.flv) with the profiles of Reelpress, several at a time.");
        // The help lists options in the order they are added, so this order is what the user sees.
        parser.addOptions({recursive, jobs,         type,         format,        fallback,
                           size,      quality,      bitrate,      channels,      trim,
                           out,       json,         quiet,        printCommands, encoder,
                           check,     removeBroken, listProfiles, help,          version});
        // Archives and clusters.
        parser.addOptions({keepTree, resume, shard, print0, slurmScript, shardCount});
        parser.addPositionalArgument("files", "Files, and folders to search for .flv files.",
                                     "FILE...");
    }
};

// Takes one to nine digits and nothing else, so a sign, a blank inside or an empty text gives
// nullopt. The largest value, 999999999, is below the int limit of 2147483647, so toInt() cannot
// overflow.
std::optional<int> number(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toInt();
}

// Seconds of a time such as "01:02:03": 3600 + 120 + 3 = 3723. Minutes and seconds stop at 59.
// Five digits of hours keep the sum within an int: 99999:59:59 is 359999999.
std::optional<int> timeSeconds(const QString& text)
{
    static const QRegularExpression time(QStringLiteral("^(\\d{1,5}):([0-5]\\d):([0-5]\\d)$"));
    const QRegularExpressionMatch m = time.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt();
}

} // namespace

std::optional<TrimRange> parseTrim(const QString& text)
{
    // Exactly one hyphen may occur, so a negative time or a missing end fails on the count.
    // "00:00:10-00:01:00" gives the range 10 to 60.
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<int> start = timeSeconds(parts.at(0));
    const std::optional<int> end = timeSeconds(parts.at(1));
    // An end equal to the start is refused too, so a range that is returned is at least one second
    // long.
    if (!start || !end || *end <= *start)
        return std::nullopt;
    return TrimRange{*start, *end};
}

QString batchUsage()
{
    Parser p;
    // The program's own name, wherever it was started from.
    QString text = p.parser.helpText();
    // The first line of Qt's text is its own usage line. The index of the first line break equals
    // that line's length, so just that line is replaced and the break after it stays.
    text.replace(0, text.indexOf(QLatin1Char('\n')),
                 QStringLiteral("Usage: reelpress-batch [options] FILE...\n"
                                "  or:  reelpress-batch --check [--remove-broken] [options] "
                                "FILE..."));
    return text + QString::fromUtf8(kUsageEnd);
}

QString batchVersion()
{
    return QStringLiteral("reelpress-batch " REEL_VERSION "\n") + QString::fromUtf8(kLicenceNotice);
}

// Reads the options in an order that matters, because later checks use fields that earlier ones
// set: --fallback needs copyStreams, and --encoder, --check, --json and --slurm-script need the
// final printCommands. The first problem ends the parsing. The options are then only partly
// filled, so a caller has to look at error before using them.
ParsedArguments parseBatchArguments(const QStringList& arguments)
{
    Parser p;
    ParsedArguments parsed;
    BatchOptions& o = parsed.options;
    // parse() reports an unknown option or a missing value through errorText(), where process()
    // would print it and end the program. It skips the first argument as the program's name.
    if (!p.parser.parse(arguments)) {
        parsed.error = p.parser.errorText();
        return parsed;
    }
    // Sets the error in parsed and returns a copy of it, so that each refusal below is a single
    // return statement.
    const auto refuse = [&parsed](const QString& error) {
        parsed.error = error;
        return parsed;
    };
    o.help = p.parser.isSet(p.help);
    o.version = p.parser.isSet(p.version);
    o.quiet = p.parser.isSet(p.quiet);
    o.listProfiles = p.parser.isSet(p.listProfiles);
    o.paths = p.parser.positionalArguments();
    o.recursive = p.parser.isSet(p.recursive);
    if (p.parser.isSet(p.jobs)) {
        const std::optional<int> jobs = number(p.parser.value(p.jobs));
        // Zero is refused although jobs = 0 has a meaning in BatchOptions: that value stands for
        // an absent -j, one job per core.
        if (!jobs || *jobs < 1)
            return refuse(QStringLiteral("-j takes a number of jobs of at least 1"));
        o.jobs = *jobs;
    }
    o.profile.type = p.parser.value(p.type);
    o.profile.format = p.parser.value(p.format);
    o.profile.size = p.parser.value(p.size);
    o.profile.channels = p.parser.value(p.channels);
    // Handled before the other profile options are read, as a stream copy rules most of them out
    // and decides whether --fallback may be given.
    if (StreamCopy::isChosenBy(o.profile.format)) {
        // A type left out does not conflict; only a type that is named and is not MP4 does.
        const bool other = !o.profile.type.isEmpty() &&
                           CatalogueNames::shortName(o.profile.type) != QLatin1String("mp4");
        if (other)
            return refuse(QStringLiteral("--format same is an MP4 format"));
        // Each of these would need a new encoding. The long name comes last in an option's names,
        // so the message shows the form the user typed, such as --size.
        for (const QCommandLineOption* option : {&p.size, &p.quality, &p.bitrate, &p.channels}) {
            if (p.parser.isSet(*option))
                return refuse(QStringLiteral("--format same copies the source's streams: --%1 "
                                             "does not apply")
                                  .arg(option->names().constLast()));
        }
        o.copyStreams = true;
        // What remains is a profile without a format; copyStreams alone now carries the choice.
        o.profile.format.clear();
    }
    if (p.parser.isSet(p.fallback)) {
        if (!o.copyStreams)
            return refuse(QStringLiteral("--fallback goes with --format same"));
        o.fallbackText = p.parser.value(p.fallback);
        // Resolved at once with nothing but the type and the format given, so a wrong name is a
        // usage error now and not a failure at the first source that cannot be copied.
        const ResolvedProfile fallback =
            resolveProfile({QStringLiteral("mp4"), p.parser.value(p.fallback), {}, {}, {}, {}});
        if (!fallback.error.isEmpty())
            return refuse(QStringLiteral("--fallback: ") + fallback.error);
        o.fallback = fallback.settings;
        // Comes after the error check because the lists are dereferenced untested: they are looked
        // up with the type and format that resolveProfile() has just chosen.
        o.fallbackName = profileLists(fallback.settings.outputType, fallback.settings.videoFormat)
                             ->formats.value(fallback.settings.videoFormat);
    }
    if (p.parser.isSet(p.quality)) {
        // number() leaves the field empty for bad text, which the test below tells apart from an
        // absent option. Position 0 is valid, so the test is for a value and not for a non-zero
        // one.
        o.profile.quality = number(p.parser.value(p.quality));
        if (!o.profile.quality)
            return refuse(QStringLiteral("--quality takes a slider position: 0, 1, 2, ..."));
    }
    if (p.parser.isSet(p.bitrate)) {
        // Only the form is checked here; whether the format offers this bitrate is not decided in
        // this function.
        o.profile.bitrate = number(p.parser.value(p.bitrate));
        if (!o.profile.bitrate)
            return refuse(QStringLiteral("--bitrate takes kbit/s, such as 1024"));
    }
    if (p.parser.isSet(p.trim)) {
        // The text is kept beside the parsed range because a job script repeats the option as it
        // was given.
        o.trimText = p.parser.value(p.trim);
        o.trim = parseTrim(o.trimText);
        if (!o.trim)
            return refuse(QStringLiteral("--trim takes START-END as hh:mm:ss-hh:mm:ss, the end "
                                         "after the start"));
    }
    o.outputFolder = p.parser.value(p.out);
    o.json = p.parser.isSet(p.json);
    o.print0 = p.parser.isSet(p.print0);
    o.check = p.parser.isSet(p.check);
    // --print0 alone asks for printed commands, so "--print0 -o out in" needs no --print-commands.
    // With --check it does not turn printing on, or the pair would be refused below as --check
    // with --print-commands.
    o.printCommands = p.parser.isSet(p.printCommands) || (o.print0 && !o.check);
    o.encoderName = p.parser.isSet(p.encoder) ? p.parser.value(p.encoder)
                                              : QString::fromLatin1(kDefaultEncoderName);
    if (p.parser.isSet(p.encoder) && !o.printCommands)
        return refuse(QStringLiteral("--encoder names the encoder of printed commands only"));
    // Only an explicit empty value gets here, since the default name is not empty.
    if (o.encoderName.isEmpty())
        return refuse(QStringLiteral("--encoder needs a program"));
    o.removeBroken = p.parser.isSet(p.removeBroken);
    if (o.removeBroken && !o.check)
        return refuse(QStringLiteral("--remove-broken goes with --check"));
    if (o.check && o.printCommands)
        return refuse(QStringLiteral("--check checks what printed commands made; run it after "
                                     "them, without --print-commands"));
    // Also catches --json with --print0, which has set printCommands above.
    if (o.json && o.printCommands)
        return refuse(QStringLiteral("--json and --print-commands both write to standard "
                                     "output; choose one"));
    o.keepTree = p.parser.isSet(p.keepTree);
    o.resume = p.parser.isSet(p.resume);
    if (o.resume && o.check)
        return refuse(QStringLiteral("--resume makes what --check finds missing or broken; "
                                     "run it without --check"));
    if (p.parser.isSet(p.shard)) {
        // parseShard() gives no value for a bad text, and an absent option leaves none either; the
        // test stands inside this block to keep the two apart.
        o.shard = parseShard(p.parser.value(p.shard));
        if (!o.shard)
            return refuse(QStringLiteral("--shard takes I/N, task I of N, 1 <= I <= N"));
    }
    o.slurmScript = p.parser.isSet(p.slurmScript);
    if (p.parser.isSet(p.shardCount)) {
        const std::optional<int> count = number(p.parser.value(p.shardCount));
        // As with -j, zero is kept for the absent option, where the number of tasks follows from
        // the number of files.
        if (!count || *count < 1)
            return refuse(QStringLiteral("--shard-count takes a number of tasks of at least 1"));
        if (!o.slurmScript)
            return refuse(QStringLiteral("--shard-count goes with --slurm-script"));
        o.shardCount = *count;
    }
    if (o.slurmScript) {
        // --print0 is refused here as well: without --check it has turned printCommands on.
        if (o.shard || o.check || o.printCommands)
            return refuse(QStringLiteral("--slurm-script writes the tasks' --shard, the run and "
                                         "its --check itself; leave out --shard, --check and "
                                         "--print-commands"));
        // The output folder is tested with the sources, as both are written into the script. When
        // it was left out it is an empty text, which passes.
        for (const QString& path : std::as_const(o.paths) + QStringList{o.outputFolder}) {
            if (path.contains(QLatin1Char('\n')))
                return refuse(QStringLiteral("a path with a line break cannot be written into a "
                                             "job script"));
        }
    }
    // Stands after the checks, so "--help -j 0" is still a usage error, and before the test for
    // files, which these three requests do not need.
    if (o.help || o.version || o.listProfiles)
        return parsed;
    if (o.paths.isEmpty())
        return refuse(QStringLiteral("no files given"));
    return parsed;
}
