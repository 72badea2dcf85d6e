#include "cli/commandline.h"

#include "automation/systemserver.h"
#include "cli/wildcards.h"
#include "common/filenames.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QHash>

#include <algorithm>
#include <optional>

namespace harvelo {

namespace {

// "tab" and "\t" name a tab; otherwise the delimiter is the one character.
// Each may come in single quotes: cmd.exe passes -d ';' and -d 'tab' on with
// their quotes, where a POSIX shell or PowerShell takes them away.
std::optional<char> delimiterFromName(QString name) {
    if (name.size() >= 3 && name.startsWith(QLatin1Char('\'')) && name.endsWith(QLatin1Char('\'')))
        name = name.mid(1, name.size() - 2);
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
    if (key == QLatin1String("utf-16le") || key == QLatin1String("utf16le"))
        return TextEncoding::Utf16LittleEndian;
    if (key == QLatin1String("utf-16be") || key == QLatin1String("utf16be"))
        return TextEncoding::Utf16BigEndian;
    if (key == QLatin1String("windows-1258") || key == QLatin1String("cp1258"))
        return TextEncoding::Windows1258;
    if (key == QLatin1String("windows-1252") || key == QLatin1String("cp1252"))
        return TextEncoding::Windows1252;
    return std::nullopt;
}

// The option as the user wrote it: "-o" or "--output".
QString writtenName(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// The values of the options that take one, handed out in the order given.
// An option at the very end has none: QCommandLineParser counts it as found
// but has no value for it.
class OptionValues {
public:
    OptionValues(const QCommandLineParser& parser, QList<QCommandLineOption> options)
        : parser_(parser), options_(std::move(options)) {}

    std::optional<QString> next(const QCommandLineOption& option) {
        const QStringList values = parser_.values(option);
        int& taken = taken_[option.names().first()];
        if (taken >= values.size())
            return std::nullopt;
        return values[taken++];
    }

    // Whether an option was given without its value.
    bool anyMissing() const {
        for (const QCommandLineOption& option : options_) {
            int given = 0;
            for (const QString& name : parser_.optionNames())
                given += option.names().contains(name) ? 1 : 0;
            if (given > parser_.values(option).size())
                return true;
        }
        return false;
    }

private:
    const QCommandLineParser& parser_;
    const QList<QCommandLineOption> options_;
    QHash<QString, int> taken_;
};

// A failure of QCommandLineParser that is no unknown option and no missing
// value is a value given to an option that takes none ("--csv=1", "-v=1",
// "-qv=1"), which Qt words only in English and without the option's name: the
// name of that option, found again in `arguments`; of combined short
// options, the one before the "=" has the value. Empty when there is none.
QString optionGivenAValue(const QStringList& arguments,
                          const QList<QCommandLineOption>& optionsWithValues) {
    const auto takesValue = [&](const QString& name) {
        return std::any_of(optionsWithValues.begin(), optionsWithValues.end(),
                           [&](const QCommandLineOption& o) { return o.names().contains(name); });
    };
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--"))
            break;
        const int equals = argument.indexOf(QLatin1Char('='));
        const bool longOption = argument.startsWith(QLatin1String("--"));
        if (!argument.startsWith(QLatin1Char('-')) || equals <= (longOption ? 2 : 1))
            continue;
        const QString name = longOption ? argument.mid(2, equals - 2) : argument.mid(equals - 1, 1);
        if (!takesValue(name))
            return name;
    }
    return QString();
}

// harvelo, excel, or a programmatic identifier: "Excel.Application",
// "Vendor.Program.1" (letters, digits, dots, hyphens and underscores).
bool isServerName(const QString& value) {
    if (value.isEmpty() || !value.at(0).isLetter())
        return false;
    for (const QChar c : value) {
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == QLatin1Char('.') ||
                                   c == QLatin1Char('-') || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

// The identifier --server names; empty for our own server.
QString serverProgId(const QString& value) {
    if (value.compare(QLatin1String("harvelo"), Qt::CaseInsensitive) == 0)
        return QString();
    if (value.compare(QLatin1String("excel"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Excel.Application");
    return value;
}

}  // namespace

// QCommandLineParser reads the options; the messages, the order in which they
// are checked and exit status 2 stay ours. Short options combine as getopt
// takes them ("-qv", "-qo out.xlsx", "-oout.xlsx").
CommandLine parseCommandLine(const QStringList& arguments, CommandSystem system) {
    const QCommandLineOption output({"o", "output"}, QString(), "PATH");
    const QCommandLineOption delimiter({"d", "delimiter"}, QString(), "CHAR");
    const QCommandLineOption encoding({"e", "encoding"}, QString(), "NAME");
    const QCommandLineOption csv(QStringList{"csv"});
    const QCommandLineOption split(QStringList{"split"});
    const QCommandLineOption server(QStringList{"server"}, QString(), "NAME");
    const QCommandLineOption locale(QStringList{"locale"}, QString(), "NAME");
    const QCommandLineOption cellByCell(QStringList{"cell-by-cell"});
    const QCommandLineOption verbose(QStringList{"v", "verbose"});
    const QCommandLineOption quiet(QStringList{"q", "quiet"});
    const QCommandLineOption help(QStringList{"h", "help"});
    const QCommandLineOption version(QStringList{"version"});
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.addOptions({output, delimiter, encoding, csv, split, server, cellByCell, locale, verbose,
                       quiet, help, version});
    const bool parsed = parser.parse(arguments);

    CommandLine cmd;
    // cmd's own programs show their help for /?. Elsewhere it is a path (a
    // POSIX shell leaves it as it is when no one-letter folder matches).
    if (system == CommandSystem::Windows) {
        const int end = arguments.indexOf(QStringLiteral("--"));
        const QStringList options = arguments.mid(1, end < 0 ? -1 : end - 1);
        if (options.contains(QStringLiteral("/?"))) {
            cmd.action = CommandLine::Action::Help;
            return cmd;
        }
    }
    // Numbers and dates are read as the user's own settings write them.
    cmd.format.values = harvelo::userValueSettings();
    const auto usageError = [&](const QString& message) {
        cmd.action = CommandLine::Action::UsageError;
        cmd.error = message;
        return cmd;
    };
    if (!parser.unknownOptionNames().isEmpty()) {
        return usageError(
            Command::tr("unknown option %1").arg(writtenName(parser.unknownOptionNames()[0])));
    }
    OptionValues values(parser, {output, delimiter, encoding, server, locale});
    if (!parsed && !values.anyMissing()) {
        const QString name =
            optionGivenAValue(arguments, {output, delimiter, encoding, server, locale});
        if (!name.isEmpty())
            return usageError(Command::tr("%1 takes no value").arg(writtenName(name)));
        return usageError(parser.errorText());
    }
    for (const QString& name : parser.optionNames()) {
        const QString written = writtenName(name);
        if (help.names().contains(name)) {
            cmd.action = CommandLine::Action::Help;
            return cmd;
        } else if (version.names().contains(name)) {
            cmd.action = CommandLine::Action::Version;
            return cmd;
        } else if (verbose.names().contains(name)) {
            cmd.verbose = true;
        } else if (quiet.names().contains(name)) {
            cmd.quiet = true;
        } else if (csv.names().contains(name)) {
            cmd.format.quoted = true;
        } else if (split.names().contains(name)) {
            cmd.format.split = true;
        } else if (cellByCell.names().contains(name)) {
            cmd.cellByCell = true;
        } else if (output.names().contains(name)) {
            const std::optional<QString> path = values.next(output);
            if (!path || path->isEmpty())
                return usageError(Command::tr("%1 needs a path").arg(written));
            if (!cmd.output.isEmpty())
                return usageError(Command::tr("--output is given twice (%1 and %2); name "
                                              "one workbook")
                                      .arg(cmd.output, *path));
            cmd.output = harvelo::pathFromArgument(*path);
        } else if (delimiter.names().contains(name)) {
            const std::optional<QString> value = values.next(delimiter);
            const std::optional<char> c = value ? delimiterFromName(*value) : std::nullopt;
            if (!c)
                return usageError(Command::tr("%1 needs one ASCII character other than a "
                                              "quote, or 'tab'")
                                      .arg(written));
            cmd.format.delimiter = *c;
            cmd.delimiterGiven = true;
        } else if (encoding.names().contains(name)) {
            const std::optional<QString> value = values.next(encoding);
            const std::optional<harvelo::TextEncoding> e =
                value ? encodingFromName(*value) : std::nullopt;
            if (!e)
                return usageError(Command::tr("%1 needs one of utf-8, utf-16, utf-16le, "
                                              "utf-16be, windows-1258, windows-1252")
                                      .arg(written));
            cmd.format.encoding = *e;
        } else if (locale.names().contains(name)) {
            const QString value = values.next(locale).value_or(QString());
            if (!harvelo::valueSettingsNamed(value, &cmd.format.values))
                return usageError(
                    Command::tr("--locale needs the name of a locale, such as "
                                "vi-VN, en-US, de-DE or C"));
        } else if (server.names().contains(name)) {
            const QString value = values.next(server).value_or(QString());
            if (!isServerName(value))
                return usageError(
                    Command::tr("--server needs harvelo, excel or the programmatic "
                                "identifier of an automation server, such as "
                                "Excel.Application"));
            cmd.server = serverProgId(value);
            // Only Windows has installed automation servers (COM).
            if (!cmd.server.isEmpty() && !automation::SystemServers::available())
                return usageError(
                    Command::tr("--server %1: only on Windows can another program write the "
                                "workbook; here harvelo-convert writes it itself (--server "
                                "harvelo, the default)")
                        .arg(value));
        }
    }
    if (parser.positionalArguments().isEmpty())
        return usageError(Command::tr("no input file given"));
    // An empty word names no file ("$UNSET" in a script).
    if (parser.positionalArguments().contains(QString()))
        return usageError(Command::tr("an empty argument was given as an input file name"));
    QString unmatched;
    cmd.inputs = expandWildcards(parser.positionalArguments(), &unmatched);
    if (cmd.inputs.isEmpty())
        return usageError(unmatched);
    for (QString& input : cmd.inputs)
        input = harvelo::pathFromArgument(input);
    if (!cmd.output.isEmpty() && cmd.inputs.size() > 1 &&
        cmd.inputs.contains(standardStreamArgument()))
        return usageError(Command::tr(
            "standard input (-) is converted alone; it cannot be a sheet among other inputs"));
    if (cmd.inputs.contains(standardStreamArgument()) && cmd.output.isEmpty())
        return usageError(
            Command::tr("standard input (-) has no name to derive the workbook's from; "
                        "name it with -o PATH, or -o - for standard output"));
    return cmd;
}

}  // namespace harvelo
