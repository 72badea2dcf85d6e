#include "commandline.h"

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine cmd;
    const auto usageError = [&](const QString& message) {
        cmd.action = CommandLine::Action::UsageError;
        cmd.error = message;
        return cmd;
    };
    bool optionsEnded = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (optionsEnded || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-'))) {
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
        } else if (arg == QLatin1String("-o") || arg == QLatin1String("--output")) {
            if (i + 1 >= arguments.size())
                return usageError(QStringLiteral("%1 needs a path").arg(arg));
            cmd.output = arguments[++i];
            if (cmd.output.isEmpty())
                return usageError(QStringLiteral("%1 needs a path").arg(arg));
        } else if (arg.startsWith(QLatin1String("--output="))) {
            cmd.output = arg.mid(9);
            if (cmd.output.isEmpty())
                return usageError(QStringLiteral("--output needs a path"));
        } else {
            return usageError(QStringLiteral("unknown option %1").arg(arg));
        }
    }
    if (cmd.inputs.isEmpty())
        return usageError(QStringLiteral("no input file given"));
    if (!cmd.output.isEmpty() && cmd.inputs.size() > 1)
        return usageError(QStringLiteral("--output names one file; it cannot take %1 inputs")
                              .arg(cmd.inputs.size()));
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
        "only when the new one has been written completely.\n"
        "\n"
        "Options:\n"
        "  -o, --output PATH  write the workbook to PATH (only with one INPUT)\n"
        "  -v, --verbose      print one line for each converted file\n"
        "  -q, --quiet        no progress bar\n"
        "  -h, --help         show this help and exit\n"
        "      --version      show the version and exit\n"
        "\n"
        "Exit status: 0 when every input was converted, 1 when any failed (the\n"
        "others are still converted), 2 for wrong usage.\n");
}
