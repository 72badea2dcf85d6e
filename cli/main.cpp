#include "cli/commandarguments.h"
#include "cli/commandline.h"
#include "cli/erroradvice.h"
#include "cli/helptext.h"
#include "cli/progressbar.h"
#include "cli/runplan.h"
#include "cli/standardstreams.h"
#include "common/savestate.h"
#include "common/sourcedate.h"
#include "common/systemerror.h"
#include "common/threads.h"
#include "core/conversion.h"
#include "core/processsignals.h"
#include "harvelo/version.h"
#include "spreadsheet/installedserver.h"
#include "spreadsheet/spreadsheetserver.h"
#include "translations/translator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

namespace harvelo {

namespace {

ClosedStreams closedStreams;
bool standardOutputFailed = false;

// Prints what goes to standard output (help, version, -v lines) and checks
// that it got there: a full device or a closed stream is said once, on
// standard error, and the exit status becomes 1, as GNU tools do.
void printOut(const QString& text) {
    // A text longer than the stream's buffer is partly written, and may
    // fail, while it is printed: its reason is kept from then, before
    // anything else can change errno.
    errno = 0;
    print(stdout, text);
    int error = std::ferror(stdout) ? errno : 0;
    errno = 0;
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout);
    if (error == 0)
        error = errno;
    if (standardOutputFailed || (!failed && !closedStreams.output))
        return;
    standardOutputFailed = true;
    printLine(stderr,
              Command::tr("harvelo-convert: cannot write standard output: %1")
                  .arg(failed ? harvelo::systemErrorText(error) : Command::tr("it is closed")));
}

QString displayName(const QString& argument) {
    return argument == standardStreamArgument() ? Command::tr("standard input") : argument;
}

QString rowCount(qint64 count) {
    return (count == 1 ? Command::tr("%1 row") : Command::tr("%1 rows")).arg(count);
}

QString cellCount(qint64 count) {
    return (count == 1 ? Command::tr("%1 cell") : Command::tr("%1 cells")).arg(count);
}

void printHint(const harvelo::FormatHint& hint, const QString& name, const CommandLine& cmd) {
    if (const QString text = hintText(hint, cmd); !cmd.quiet && !text.isEmpty())
        printLine(stderr, Command::tr("harvelo-convert: %1: hint: %2").arg(name, text));
}

// Converts one job as the command line asks and prints its error, hints and
// verbose line. Returns whether it was converted.
bool convertJob(const Job& job, const CommandLine& cmd, bool showProgress) {
    const bool fromStdin = job.inputs.first() == standardStreamArgument();
    const bool toStdout = job.output == standardStreamArgument();
    std::unique_ptr<ProgressBar> bar;
    if (showProgress && !fromStdin && !toStdout)
        bar = std::make_unique<ProgressBar>(stderr, job.name());
    const int threadsBefore = harvelo::threadsStarted();
    harvelo::ConversionResult result;
    if (job.inputs.size() > 1) {
        result = harvelo::convertFiles(job.inputs, job.output, bar.get(), cmd.format);
    } else if (fromStdin) {
        QFile in;
        if (closedStreams.input)
            result.error =
                harvelo::Error(harvelo::ErrorKind::SourceUnreadable,
                               Command::tr("it is closed (the command was started without it)"));
        else if (openStandardInput(in))
            result = harvelo::convertText(in, job.output, bar.get(), cmd.format);
        else
            result.error =
                harvelo::Error(harvelo::ErrorKind::SourceUnreadable,
                               Command::tr("cannot open standard input: %1").arg(in.errorString()));
    } else if (toStdout && closedStreams.output) {
        // The null device in its place would swallow the workbook.
        result.error = harvelo::Error(harvelo::ErrorKind::CannotWrite,
                                      Command::tr("cannot write standard output: it is closed"));
    } else {
        result = harvelo::convertFile(job.inputs.first(), job.output, bar.get(), cmd.format);
    }
    bar.reset();

    // Of several inputs, the one that failed, or the workbook when writing it failed.
    const QString name = displayName(
        result.sourcePath.isEmpty() || job.inputs.size() == 1 ? job.name() : result.sourcePath);
    if (!result.ok()) {
        printLine(stderr, QStringLiteral("harvelo-convert: %1: %2")
                              .arg(name, commandErrorText(result.error, cmd.verbose)));
        // The step that failed is for those who ask; the request and the
        // engine's own words only for those who debug.
        if (cmd.verbose && !result.error.detail.isEmpty())
            printLine(stderr, Command::tr("harvelo-convert: %1: it failed while %2")
                                  .arg(name, result.error.detail));
        if (cmd.verbose && !result.error.trace.isEmpty() &&
            qEnvironmentVariableIntValue("HARVELO_DEBUG") > 0)
            printLine(
                stderr,
                QStringLiteral("harvelo-convert: %1: trace: %2").arg(name, result.error.trace));
    }
    if (cmd.verbose && qEnvironmentVariableIntValue("HARVELO_DEBUG") > 0)
        printLine(stderr, QStringLiteral("harvelo-convert: %1: threads started: %2; processors "
                                         "usable: %3")
                              .arg(name)
                              .arg(harvelo::threadsStarted() - threadsBefore)
                              .arg(harvelo::usableProcessors()));
    printHint(result.hint, name, cmd);
    for (size_t i = 0; i < result.hints.size(); ++i)
        printHint(result.hints[i], job.inputs[int(i)], cmd);
    // Of several inputs, each is named; one is the job's.
    const auto readingName = [&](size_t i) {
        return result.readings.size() > 1 ? job.inputs[int(i)] : name;
    };
    for (size_t i = 0; i < result.readings.size() && !cmd.quiet; ++i) {
        for (const harvelo::ReadingConflict& conflict : result.readings[i].conflicts)
            printLine(stderr, Command::tr("harvelo-convert: %1: hint: %2")
                                  .arg(readingName(i), conflictText(conflict)));
    }
    if (result.ok() && cmd.verbose) {
        QString line = QStringLiteral("%1 -> %2 (%3, %4")
                           .arg(job.inputs.size() == 1 ? name : job.inputs.join(QLatin1Char(' ')),
                                toStdout ? Command::tr("standard output") : result.outputPath,
                                rowCount(result.rowsWritten), cellCount(result.cellsWritten));
        if (result.sheetNames.size() > 1)
            line += Command::tr("; sheets: %1").arg(result.sheetNames.join(QStringLiteral(", ")));
        if (toStdout)
            printLine(stderr, line + QLatin1Char(')'));
        else
            printOut(escapedForTerminal(line) + QStringLiteral(")\n"));
        for (size_t i = 0; i < result.readings.size(); ++i) {
            const QString reading = readingText(result.readings[i]);
            if (reading.isEmpty())
                continue;
            const QString said = QStringLiteral("%1: %2").arg(readingName(i), reading);
            if (toStdout)
                printLine(stderr, said);
            else
                printOut(escapedForTerminal(said) + QLatin1Char('\n'));
        }
    }
    return result.ok();
}

// The command; main() catches what nothing else could.
int run(int argc, char* argv[]) {
    closedStreams = occupyClosedStandardStreams();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("harvelo-convert"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(harvelo::kVersion));
    harvelo::installTranslations();
    harvelo::turnWriteSignalsIntoErrors();
    // Worded now: the signal handler can only write bytes that are ready,
    // around the signal's name.
    const QString stopped =
        Command::tr("harvelo-convert: stopped (%1); the workbook being written was not saved");
    const int name = stopped.indexOf(QLatin1String("%1"));
    static const QByteArray stoppedBefore = stopped.left(name).toUtf8();
    static const QByteArray stoppedAfter = stopped.mid(name + 2).toUtf8();
    harvelo::stopWithMessageOnTermination(stoppedBefore.constData(), stoppedAfter.constData());

    CommandLine cmd = parseCommandLine(commandArguments(argc, argv));
    if (cmd.action == CommandLine::Action::Convert && cmd.output == standardStreamArgument() &&
        isTerminal(stdout)) {
        cmd.action = CommandLine::Action::UsageError;
        cmd.error = Command::tr(
            "standard output is a terminal, where a workbook is no use; "
            "redirect it (-o - > out.xlsx) or name a file with -o");
    }
    switch (cmd.action) {
        case CommandLine::Action::Help:
            printOut(helpText());
            return standardOutputFailed ? 1 : 0;
        case CommandLine::Action::Version:
            printOut(
                QStringLiteral("harvelo-convert %1\n").arg(QCoreApplication::applicationVersion()));
            return standardOutputFailed ? 1 : 0;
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

    if (const harvelo::SourceDate date = harvelo::sourceDateEpoch(); date.ignored)
        printLine(stderr, Command::tr("harvelo-convert: warning: SOURCE_DATE_EPOCH=%1 is ignored: "
                                      "it is no number of seconds from 1980 to 9999; the "
                                      "workbook is dated now")
                              .arg(date.value));
    if (cmd.output == standardStreamArgument())
        useBinaryMode(stdout);
    spreadsheet::registerServer();
    // An installed server takes our own's place under the identifier the
    // conversion asks for, so it gets the very same requests.
    // Through another process a request costs as much as a thousand cells
    // in ours, so its cells go in blocks unless the user asks otherwise.
    if (!cmd.server.isEmpty())
        spreadsheet::registerInstalledServer(cmd.server, cmd.cellByCell
                                                             ? automation::CellTransfer::PerCell
                                                             : automation::CellTransfer::Blocks);
    const bool showProgress = !cmd.quiet && isTerminal(stderr);
    int failures = 0;
    for (const Job& job : plan.jobs) {
        if (!convertJob(job, cmd, showProgress))
            ++failures;
        // A request to stop that came while the workbook took its place
        // waited for the report above; the workbook is there to stay.
        if (const int signal = harvelo::releaseStops(); signal != 0) {
            printLine(stderr,
                      Command::tr("harvelo-convert: stopped (%1) after the workbook %2 "
                                  "was written")
                          .arg(QLatin1String(harvelo::stopSignalName(signal)),
                               QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(job.output))));
            if (&job != &plan.jobs.back())
                return 1;
        }
    }
    return failures == 0 && !standardOutputFailed ? 0 : 1;
}

}  // namespace

}  // namespace harvelo

using namespace harvelo;

int main(int argc, char* argv[]) {
    harvelo::boundThreadMemory();
    // GLib's event loop, which Qt would otherwise pick, ends the process
    // without a word when memory runs out; the command needs none of it.
    qputenv("QT_NO_GLIB", "1");
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Too little memory even to start: no translation can be loaded.
        std::fputs(
            "harvelo-convert: not enough memory to start; close other programs and try "
            "again\n",
            stderr);
        return 1;
    }
}
