#include "commandline.h"
#include "console.h"
#include "progressbar.h"
#include "standardstreams.h"

#include "core/conversion.h"
#include "harvelo/version.h"
#include "spreadsheet/spreadsheetserver.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <optional>

#include <cstdio>
#include <memory>

namespace {

void print(std::FILE* out, const QString& text) {
    writeText(out, text);
}

QString displayName(const QString& argument) {
    return argument == standardStreamArgument() ? QStringLiteral("standard input") : argument;
}

// Converts one INPUT as the command line asks and prints its error, hint and
// verbose line. Returns whether it was converted.
bool convertInput(const QString& input, const CommandLine& cmd, bool showProgress) {
    const bool fromStdin = input == standardStreamArgument();
    const bool toStdout = cmd.output == standardStreamArgument();
    // A workbook for standard output is saved in a folder of its own first: the
    // writer needs a file to finish, and the copy starts only once it is whole.
    std::optional<QTemporaryDir> spool;
    QString output = cmd.output;
    if (toStdout) {
        spool.emplace();
        output = spool->isValid() ? spool->filePath(QStringLiteral("workbook.xlsx")) : QString();
    }

    std::unique_ptr<ProgressBar> bar;
    if (showProgress && !fromStdin && !toStdout)
        bar = std::make_unique<ProgressBar>(stderr, input);
    harvelo::ConversionResult result;
    if (toStdout && !spool->isValid()) {
        result.error = harvelo::Error(
            harvelo::ErrorKind::SaveFailed,
            QStringLiteral("cannot make a temporary folder: %1").arg(spool->errorString()));
    } else if (fromStdin) {
        harvelo::Result<QByteArray> text = readStandardInput();
        if (text.ok())
            result = harvelo::convertText(text.take(), output, bar.get(), cmd.format);
        else
            result.error = text.error();
    } else {
        result = harvelo::convertFile(input, output, bar.get(), cmd.format);
    }
    bar.reset();
    if (result.ok() && toStdout)
        result.error = copyToStandardOutput(output);

    const QString name = displayName(input);
    if (!result.ok())
        print(stderr,
              QStringLiteral("harvelo-convert: %1: %2\n").arg(name, result.error.withLine()));
    if (const QString hint = hintText(result.hint, cmd); !cmd.quiet && !hint.isEmpty())
        print(stderr, QStringLiteral("harvelo-convert: %1: hint: %2\n").arg(name, hint));
    if (result.ok() && cmd.verbose)
        print(toStdout ? stderr : stdout,
              QStringLiteral("%1 -> %2 (%3 rows, %4 cells)\n")
                  .arg(name, toStdout ? QStringLiteral("standard output") : result.outputPath)
                  .arg(result.rowsWritten)
                  .arg(result.cellsWritten));
    return result.ok();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("harvelo-convert"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(harvelo::kVersion));

    CommandLine cmd = parseCommandLine(QCoreApplication::arguments());
    if (cmd.action == CommandLine::Action::Convert && cmd.output == standardStreamArgument() &&
        isTerminal(stdout)) {
        cmd.action = CommandLine::Action::UsageError;
        cmd.error = QStringLiteral(
            "standard output is a terminal, where a workbook is no use; "
            "redirect it (-o - > out.xlsx) or name a file with -o");
    }
    switch (cmd.action) {
        case CommandLine::Action::Help:
            print(stdout, helpText());
            return 0;
        case CommandLine::Action::Version:
            print(
                stdout,
                QStringLiteral("harvelo-convert %1\n").arg(QCoreApplication::applicationVersion()));
            return 0;
        case CommandLine::Action::UsageError:
            print(stderr, QStringLiteral("harvelo-convert: %1\nTry 'harvelo-convert --help'.\n")
                              .arg(cmd.error));
            return 2;
        case CommandLine::Action::Convert:
            break;
    }

    spreadsheet::registerServer();
    const bool showProgress = !cmd.quiet && isTerminal(stderr);
    int failures = 0;
    for (const QString& input : cmd.inputs) {
        if (!convertInput(input, cmd, showProgress))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
