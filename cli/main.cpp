#include "commandline.h"
#include "progressbar.h"
#include "runplan.h"
#include "standardstreams.h"

#include "core/conversion.h"
#include "core/processsignals.h"
#include "harvelo/version.h"
#include "spreadsheet/spreadsheetserver.h"
#include "translations/translator.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

QString displayName(const QString& argument) {
    return argument == standardStreamArgument() ? Command::tr("standard input") : argument;
}

QString rowCount(qint64 count) {
    return (count == 1 ? Command::tr("%1 row") : Command::tr("%1 rows")).arg(count);
}

QString cellCount(qint64 count) {
    return (count == 1 ? Command::tr("%1 cell") : Command::tr("%1 cells")).arg(count);
}

// Converts one job as the command line asks and prints its error, hint and
// verbose line. Returns whether it was converted.
bool convertJob(const Job& job, const CommandLine& cmd, bool showProgress) {
    const bool fromStdin = job.input == standardStreamArgument();
    const bool toStdout = job.output == standardStreamArgument();
    std::unique_ptr<ProgressBar> bar;
    if (showProgress && !fromStdin && !toStdout)
        bar = std::make_unique<ProgressBar>(stderr, job.input);
    harvelo::ConversionResult result;
    if (fromStdin) {
        QFile in;
        if (openStandardInput(in))
            result = harvelo::convertText(in, job.output, bar.get(), cmd.format);
        else
            result.error =
                harvelo::Error(harvelo::ErrorKind::CannotRead,
                               Command::tr("cannot open standard input: %1").arg(in.errorString()));
    } else {
        result = harvelo::convertFile(job.input, job.output, bar.get(), cmd.format);
    }
    bar.reset();

    const QString name = displayName(job.input);
    if (!result.ok()) {
        printLine(stderr,
                  QStringLiteral("harvelo-convert: %1: %2").arg(name, result.error.withLine()));
        // How it came about (the request and the engine's words) is for those who ask.
        if (cmd.verbose && !result.error.detail.isEmpty())
            printLine(
                stderr,
                Command::tr("harvelo-convert: %1: detail: %2").arg(name, result.error.detail));
    }
    if (const QString hint = hintText(result.hint, cmd); !cmd.quiet && !hint.isEmpty())
        printLine(stderr, Command::tr("harvelo-convert: %1: hint: %2").arg(name, hint));
    if (result.ok() && cmd.verbose)
        printLine(toStdout ? stderr : stdout,
                  QStringLiteral("%1 -> %2 (%3, %4)")
                      .arg(name, toStdout ? Command::tr("standard output") : result.outputPath,
                           rowCount(result.rowsWritten), cellCount(result.cellsWritten)));
    return result.ok();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("harvelo-convert"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(harvelo::kVersion));
    harvelo::installTranslations();
    harvelo::turnWriteSignalsIntoErrors();
    // Worded now: the signal handler can only write bytes that are ready.
    static const QByteArray stopped =
        Command::tr("harvelo-convert: stopped (SIGTERM); the workbook being written was not saved")
            .toUtf8();
    harvelo::stopWithMessageOnTermination(stopped.constData());

    CommandLine cmd = parseCommandLine(QCoreApplication::arguments());
    if (cmd.action == CommandLine::Action::Convert && cmd.output == standardStreamArgument() &&
        isTerminal(stdout)) {
        cmd.action = CommandLine::Action::UsageError;
        cmd.error = Command::tr(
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
            printLine(stderr, QStringLiteral("harvelo-convert: %1").arg(cmd.error));
            print(stderr, Command::tr("Try 'harvelo-convert --help'.") + QLatin1Char('\n'));
            return 2;
        case CommandLine::Action::Convert:
            break;
    }

    // Nothing is read or written while any output could destroy a file that
    // nobody named as output.
    const RunPlan plan = planRun(cmd);
    for (const QString& refusal : plan.refusals)
        printLine(stderr, QStringLiteral("harvelo-convert: %1").arg(refusal));
    if (!plan.refusals.isEmpty()) {
        printLine(stderr, Command::tr("harvelo-convert: nothing was converted"));
        return 1;
    }

    if (cmd.output == standardStreamArgument())
        useBinaryMode(stdout);
    spreadsheet::registerServer();
    const bool showProgress = !cmd.quiet && isTerminal(stderr);
    int failures = 0;
    for (const Job& job : plan.jobs) {
        if (!convertJob(job, cmd, showProgress))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
