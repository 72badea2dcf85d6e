#include "commandline.h"
#include "progressbar.h"

#include "core/conversion.h"
#include "spreadsheet/spreadsheetserver.h"

#include <QCoreApplication>

#include <unistd.h>
#include <cstdio>
#include <memory>

namespace {

void print(std::FILE* out, const QString& text) {
    std::fputs(text.toUtf8().constData(), out);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("harvelo-convert"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HARVELO_VERSION));

    const CommandLine cmd = parseCommandLine(QCoreApplication::arguments());
    switch (cmd.action) {
        case CommandLine::Action::Help:
            print(stdout, helpText());
            return 0;
        case CommandLine::Action::Version:
            print(stdout,
                  QStringLiteral("harvelo-convert %1\n").arg(QStringLiteral(HARVELO_VERSION)));
            return 0;
        case CommandLine::Action::UsageError:
            print(stderr, QStringLiteral("harvelo-convert: %1\nTry 'harvelo-convert --help'.\n")
                              .arg(cmd.error));
            return 2;
        case CommandLine::Action::Convert:
            break;
    }

    spreadsheet::registerServer();
    const bool showProgress = !cmd.quiet && isatty(STDERR_FILENO);
    int failures = 0;
    for (const QString& input : cmd.inputs) {
        std::unique_ptr<ProgressBar> bar;
        if (showProgress)
            bar = std::make_unique<ProgressBar>(stderr, input);
        const harvelo::ConversionResult result = harvelo::convertFile(input, cmd.output, bar.get());
        bar.reset();
        if (!result.ok()) {
            ++failures;
            print(stderr,
                  QStringLiteral("harvelo-convert: %1: %2\n").arg(input, result.error.withLine()));
        } else if (cmd.verbose) {
            print(stdout, QStringLiteral("%1 -> %2 (%3 rows, %4 cells)\n")
                              .arg(input, result.outputPath)
                              .arg(result.rowsWritten)
                              .arg(result.cellsWritten));
        }
    }
    return failures == 0 ? 0 : 1;
}
