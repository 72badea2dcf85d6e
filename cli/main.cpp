#include "commandline.h"
#include "progressbar.h"
#include "runplan.h"
#include "standardstreams.h"

#include "core/conversion.h"
#include "core/processsignals.h"
#include "harvelo/version.h"
#include "spreadsheet/spreadsheetserver.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

QString displayName(const QString& argument) {
    return argument == standardStreamArgument() ? QStringLiteral("standard input") : argument;
}

QString plural(qint64 count, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// The error's line as the command prints it: a file too long for one sheet
// is converted by --split.
QString errorText(const harvelo::Error& error) {
    if (error.kind == harvelo::ErrorKind::TooManyLines)
        return error.withLine() +
               QStringLiteral("; --split puts the lines past it on further sheets");
    return error.withLine();
}

void printHint(const harvelo::FormatHint& hint, const QString& name, const CommandLine& cmd) {
    if (const QString text = hintText(hint, cmd); !cmd.quiet && !text.isEmpty())
        printLine(stderr, QStringLiteral("harvelo-convert: %1: hint: %2").arg(name, text));
}

// Converts one job as the command line asks and prints its error, hints and
// verbose line. Returns whether it was converted.
bool convertJob(const Job& job, const CommandLine& cmd, bool showProgress) {
    const bool fromStdin = job.inputs.first() == standardStreamArgument();
    const bool toStdout = job.output == standardStreamArgument();
    std::unique_ptr<ProgressBar> bar;
    if (showProgress && !fromStdin && !toStdout)
        bar = std::make_unique<ProgressBar>(stderr, job.name());
    harvelo::ConversionResult result;
    if (job.inputs.size() > 1) {
        result = harvelo::convertFiles(job.inputs, job.output, bar.get(), cmd.format);
    } else if (fromStdin) {
        QFile in;
        if (openStandardInput(in))
            result = harvelo::convertText(in, job.output, bar.get(), cmd.format);
        else
            result.error = harvelo::Error(
                harvelo::ErrorKind::CannotRead,
                QStringLiteral("cannot open standard input: %1").arg(in.errorString()));
    } else {
        result = harvelo::convertFile(job.inputs.first(), job.output, bar.get(), cmd.format);
    }
    bar.reset();

    // Of several inputs, the one that failed, or the workbook when writing it failed.
    const QString name = displayName(
        result.sourcePath.isEmpty() || job.inputs.size() == 1 ? job.name() : result.sourcePath);
    if (!result.ok()) {
        printLine(stderr,
                  QStringLiteral("harvelo-convert: %1: %2").arg(name, errorText(result.error)));
        // How it came about (the request and the engine's words) is for those who ask.
        if (cmd.verbose && !result.error.detail.isEmpty())
            printLine(
                stderr,
                QStringLiteral("harvelo-convert: %1: detail: %2").arg(name, result.error.detail));
    }
    printHint(result.hint, name, cmd);
    for (size_t i = 0; i < result.hints.size(); ++i)
        printHint(result.hints[i], job.inputs[int(i)], cmd);
    if (result.ok() && cmd.verbose) {
        QString line = QStringLiteral("%1 -> %2 (%3, %4")
                           .arg(job.inputs.size() == 1 ? name : job.inputs.join(QLatin1Char(' ')),
                                toStdout ? QStringLiteral("standard output") : result.outputPath,
                                plural(result.rowsWritten, "row", "rows"),
                                plural(result.cellsWritten, "cell", "cells"));
        if (result.sheetNames.size() > 1)
            line +=
                QStringLiteral("; sheets: %1").arg(result.sheetNames.join(QStringLiteral(", ")));
        printLine(toStdout ? stderr : stdout, line + QLatin1Char(')'));
    }
    return result.ok();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("harvelo-convert"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(harvelo::kVersion));
    harvelo::turnWriteSignalsIntoErrors();
    harvelo::stopWithMessageOnTermination(
        "harvelo-convert: stopped (SIGTERM); the workbook being "
        "written was not saved");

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
            printLine(stderr, QStringLiteral("harvelo-convert: %1").arg(cmd.error));
            print(stderr, QStringLiteral("Try 'harvelo-convert --help'.\n"));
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
        print(stderr, QStringLiteral("harvelo-convert: nothing was converted\n"));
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
