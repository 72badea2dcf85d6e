#include "commandline.h"

#include <optional>

namespace {

// The value of an option: "--name VALUE", "-n VALUE" or "--name=VALUE".
// Returns nothing when `arg` is not this option; advances `i` past a separate
// value.
std::optional<QString> optionValue(const QStringList& arguments, int& i, const char* shortName,
                                   const char* longName, bool& missing) {
    const QString& arg = arguments[i];
    const QString longPrefix = QLatin1String(longName) + QLatin1Char('=');
    if (arg.startsWith(longPrefix))
        return arg.mid(longPrefix.size());
    if (arg != QLatin1String(longName) && arg != QLatin1String(shortName))
        return std::nullopt;
    missing = i + 1 >= arguments.size();
    return missing ? QString() : arguments[++i];
}

// "tab" and "\t" name a tab; otherwise the delimiter is the one character.
std::optional<char> delimiterFromName(const QString& name) {
    if (name == QLatin1String("tab") || name == QLatin1String("\\t"))
        return '\t';
    if (name.size() != 1 || name[0].unicode() >= 0x80)
        return std::nullopt;
    const char c = char(name[0].unicode());
    if (c == '"' || c == '\n' || c == '\r' || c == '\0')
        return std::nullopt;
    return c;
}

std::optional<harvelo::TextEncoding> encodingFromName(const QString& name) {
    using harvelo::TextEncoding;
    const QString key = name.toLower();
    if (key == QLatin1String("utf-8") || key == QLatin1String("utf8"))
        return TextEncoding::Utf8;
    if (key == QLatin1String("utf-16") || key == QLatin1String("utf16"))
        return TextEncoding::Utf16;
    if (key == QLatin1String("windows-1258") || key == QLatin1String("cp1258"))
        return TextEncoding::Windows1258;
    if (key == QLatin1String("windows-1252") || key == QLatin1String("cp1252"))
        return TextEncoding::Windows1252;
    return std::nullopt;
}

// Short options may be combined as getopt takes them: "-qv" is "-q -v", and
// the first option that takes a value takes the rest ("-o out.xlsx" or
// "-oout.xlsx", "-qo out.xlsx").
QStringList separateShortOptions(const QStringList& arguments) {
    QStringList separated;
    bool optionsEnded = false;
    for (const QString& arg : arguments) {
        if (optionsEnded || arg.size() <= 2 || arg[0] != QLatin1Char('-') ||
            arg[1] == QLatin1Char('-')) {
            optionsEnded = optionsEnded || arg == QLatin1String("--");
            separated << arg;
            continue;
        }
        for (int k = 1; k < arg.size(); ++k) {
            const QChar option = arg[k];
            separated << QStringLiteral("-") + option;
            if (QStringLiteral("ode").contains(option)) {
                if (k + 1 < arg.size())
                    separated << arg.mid(k + 1);
                break;
            }
        }
    }
    return separated;
}

}  // namespace

CommandLine parseCommandLine(const QStringList& givenArguments) {
    const QStringList arguments = separateShortOptions(givenArguments);
    CommandLine cmd;
    const auto usageError = [&](const QString& message) {
        cmd.action = CommandLine::Action::UsageError;
        cmd.error = message;
        return cmd;
    };
    bool optionsEnded = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        bool missing = false;
        if (optionsEnded || arg == standardStreamArgument() || !arg.startsWith(QLatin1Char('-'))) {
            cmd.inputs << arg;
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            cmd.action = CommandLine::Action::Help;
            return cmd;
        } else if (arg == QLatin1String("--version")) {
            cmd.action = CommandLine::Action::Version;
            return cmd;
        } else if (arg == QLatin1String("-v") || arg == QLatin1String("--verbose")) {
            cmd.verbose = true;
        } else if (arg == QLatin1String("-q") || arg == QLatin1String("--quiet")) {
            cmd.quiet = true;
        } else if (arg == QLatin1String("--csv")) {
            cmd.format.quoted = true;
        } else if (auto output = optionValue(arguments, i, "-o", "--output", missing)) {
            if (missing || output->isEmpty())
                return usageError(QStringLiteral("%1 needs a path").arg(arg.section('=', 0, 0)));
            if (!cmd.output.isEmpty())
                return usageError(QStringLiteral("--output is given twice (%1 and %2); name "
                                                 "one workbook")
                                      .arg(cmd.output, *output));
            cmd.output = *output;
        } else if (auto delimiter = optionValue(arguments, i, "-d", "--delimiter", missing)) {
            const std::optional<char> c = delimiterFromName(*delimiter);
            if (missing || !c)
                return usageError(QStringLiteral("%1 needs one ASCII character other than a "
                                                 "quote, or 'tab'")
                                      .arg(arg.section('=', 0, 0)));
            cmd.format.delimiter = *c;
            cmd.delimiterGiven = true;
        } else if (auto encoding = optionValue(arguments, i, "-e", "--encoding", missing)) {
            const std::optional<harvelo::TextEncoding> e = encodingFromName(*encoding);
            if (missing || !e)
                return usageError(QStringLiteral("%1 needs one of utf-8, utf-16, windows-1258, "
                                                 "windows-1252")
                                      .arg(arg.section('=', 0, 0)));
            cmd.format.encoding = *e;
        } else {
            return usageError(QStringLiteral("unknown option %1").arg(arg));
        }
    }
    if (cmd.inputs.isEmpty())
        return usageError(QStringLiteral("no input file given"));
    if (!cmd.output.isEmpty() && cmd.inputs.size() > 1)
        return usageError(QStringLiteral("--output names one file; it cannot take %1 inputs")
                              .arg(cmd.inputs.size()));
    if (cmd.inputs.contains(standardStreamArgument()) && cmd.output.isEmpty())
        return usageError(
            QStringLiteral("standard input (-) has no name to derive the workbook's from; "
                           "name it with -o PATH, or -o - for standard output"));
    return cmd;
}

QString helpText() {
    return QStringLiteral(
        "Usage: harvelo-convert [OPTIONS] INPUT...\n"
        "\n"
        "Converts comma-separated text files into Excel workbooks (.xlsx). Every\n"
        "non-empty line becomes a row, starting at row 2, and every comma-separated\n"
        "field a cell. Each INPUT is written beside itself with .xlsx in place of\n"
        ".txt (notes.txt gives notes.xlsx). An earlier workbook there is replaced\n"
        "only when the new one has been written completely. INPUT - reads standard\n"
        "input; it needs -o, as does an INPUT that is not a regular file (a named\n"
        "pipe, /dev/stdin). Nothing is converted when an output would replace an\n"
        "input, another input's workbook, or anything but a regular file.\n"
        "\n"
        "Options:\n"
        "  -o, --output PATH     write the workbook to PATH (only with one INPUT);\n"
        "                        - writes it to standard output, unless that is a terminal\n"
        "                          harvelo-convert list.txt -o - > list.xlsx\n"
        "  -d, --delimiter CHAR  the character between fields: , (the default) ; | or\n"
        "                        tab (also \\t)\n"
        "                          harvelo-convert -d ';' export.txt\n"
        "      --csv             quoted fields as Excel writes them: \"a,b\" is one field,\n"
        "                        \"\" inside quotes is one quote, quotes may hold line breaks\n"
        "                          harvelo-convert --csv report.csv\n"
        "  -e, --encoding NAME   utf-8 (the default; a byte-order mark is honoured),\n"
        "                        utf-16 (byte-order mark required), windows-1258 or\n"
        "                        windows-1252\n"
        "                          harvelo-convert -e windows-1258 danhsach.txt\n"
        "  -v, --verbose         print one line for each converted file\n"
        "  -q, --quiet           no progress bar and no hints\n"
        "  -h, --help            show this help and exit\n"
        "      --version         show the version and exit\n"
        "\n"
        "A file that looks as if it needs -d or --csv is converted as it stands, with\n"
        "one hint on standard error (cat data.txt | harvelo-convert - -o data.xlsx).\n"
        "\n"
        "Exit status: 0 when every input was converted, 1 when any failed (the\n"
        "others are still converted) or was stopped (SIGTERM), 2 for wrong usage.\n");
}

namespace {

QString delimiterName(char delimiter) {
    switch (delimiter) {
        case ',':
            return QStringLiteral("a comma");
        case ';':
            return QStringLiteral("a semicolon");
        case '\t':
            return QStringLiteral("a tab");
        default:
            return QStringLiteral("'%1'").arg(QLatin1Char(delimiter));
    }
}

QString pluralDelimiterName(char delimiter, int count) {
    switch (delimiter) {
        case ';':
            return count == 1 ? QStringLiteral("semicolon") : QStringLiteral("semicolons");
        case '\t':
            return count == 1 ? QStringLiteral("tab") : QStringLiteral("tabs");
        default:
            return QStringLiteral("'%1'").arg(QLatin1Char(delimiter));
    }
}

}  // namespace

QString hintText(const harvelo::FormatHint& hint, const CommandLine& givenBy) {
    using Kind = harvelo::FormatHint::Kind;
    switch (hint.kind) {
        case Kind::None:
            break;
        case Kind::QuotedDelimiter:
            if (givenBy.format.quoted)
                break;
            return QStringLiteral("line %1: quoted field holds %2; --csv reads it as one field")
                .arg(hint.line)
                .arg(delimiterName(hint.delimiter));
        case Kind::QuotedLineBreak:
            if (givenBy.format.quoted)
                break;
            return QStringLiteral(
                       "line %1: quoted field runs over a line break; --csv reads it "
                       "as one cell")
                .arg(hint.line);
        case Kind::OtherDelimiter:
            if (givenBy.delimiterGiven)
                break;
            return QStringLiteral("no commas, but every line has %1 %2; try -d %3")
                .arg(hint.count)
                .arg(pluralDelimiterName(hint.delimiter, hint.count),
                     hint.delimiter == '\t'
                         ? QStringLiteral("tab")
                         : QStringLiteral("'%1'").arg(QLatin1Char(hint.delimiter)));
    }
    return QString();
}
