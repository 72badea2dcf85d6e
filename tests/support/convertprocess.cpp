/*
 * Runs programs for the tests and judges how they ended. runPython and runConvert choose the
 * program and its arguments, runProcess starts it and feeds its input, and finishProcess waits and
 * turns the outcome into a ProcessRun. The two comparing functions take such a result and return
 * an empty string on a match, so a test can print whatever else comes back.
 */
#include "tests/support/convertprocess.h"

#include "tests/support/testfiles.h"

#include <QRegularExpression>
#include <QTemporaryDir>

ProcessRun finishProcess(QProcess& process, int timeoutMs) {
    ProcessRun run;
    // Also false for a program that never started, so that case ends here too, with errorString()
    // giving the cause.
    if (!process.waitForFinished(timeoutMs)) {
        // Taken before kill(), after which errorString() would tell of a crash instead of the
        // timeout.
        run.failure =
            QStringLiteral("%1 did not finish: %2\n").arg(process.program(), process.errorString());
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.finished = process.exitStatus() == QProcess::NormalExit;
    // QProcess gives no valid exit code after a crash, so -1 stands in and cannot pass for a
    // status of 0.
    run.exitCode = run.finished ? process.exitCode() : -1;
    run.rawOut = process.readAllStandardOutput();
    // Decoded from the saved bytes, since reading the channel has already emptied it.
    run.out = QString::fromUtf8(run.rawOut);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

namespace {

// "expected WANTED; got status N: everything it printed".
QString outcomeMismatch(const ProcessRun& run, const QString& wanted) {
    const QString status = run.finished ? QStringLiteral("status %1").arg(run.exitCode)
                                        : QStringLiteral("no exit status");
    return QStringLiteral("expected %1; got %2: %3").arg(wanted, status, run.output());
}

}  // namespace

QString outcomeDiffers(const ProcessRun& run, int exitCode, const QStringList& stderrLines) {
    // join() puts line feeds only between lines, so the last one is added: "a" and "b" give
    // "a\nb\n". An empty list must give no text at all, not a lone line feed.
    const QString expected =
        stderrLines.isEmpty() ? QString() : stderrLines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (run.finished && run.exitCode == exitCode && run.err == expected)
        return QString();
    return outcomeMismatch(
        run,
        QStringLiteral("exit status %1 and standard error \"%2\"").arg(exitCode).arg(expected));
}

QString refusalDiffers(const ProcessRun& run, const QString& input, const QString& reasonPattern) {
    const QString prefix = QStringLiteral("harvelo-convert: %1: ").arg(input);
    // The prefix is escaped because a file name such as "a.txt" holds characters with a meaning in
    // patterns; `reasonPattern` goes in as a pattern. Anchoring both ends makes a second line on
    // standard error a mismatch.
    const QRegularExpression line(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(prefix) + reasonPattern + QStringLiteral("\n")));
    if (run.finished && run.exitCode == 1 && line.match(run.err).hasMatch())
        return QString();
    return outcomeMismatch(
        run, QStringLiteral("exit status 1 and one line \"%1%2\"").arg(prefix, reasonPattern));
}

ProcessRun runProcess(const QString& program, const QStringList& args,
                      const QProcessEnvironment& environment, const QString& workDir,
                      const QByteArray& input) {
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.setProcessEnvironment(environment);
    process.start(program, args);
    // Without input, standard input stays open and empty, as for a program
    // started from a script that never writes to it.
    if (!input.isNull()) {
        // An input that is empty but not null also gets here: the program then sees the end of its
        // input at once.
        process.write(input);
        process.closeWriteChannel();
    }
    return finishProcess(process);
}

ProcessRun runPython(const QStringList& args, const QString& workDir, const QByteArray& input) {
    return runProcess(QStringLiteral("/usr/bin/python3"), args,
                      QProcessEnvironment::systemEnvironment(), workDir, input);
}

ConvertRun runConvert(const QStringList& args, const QString& workDir,
                      const QProcessEnvironment& environment, const QStringList& wrapper) {
    // The first word of the joined list is the program to start, so a wrapper gets the converter's
    // path and arguments as its own arguments.
    const QStringList command = wrapper + QStringList{QStringLiteral(HARVELO_CONVERT_EXE)} + args;
    return runProcess(command.first(), command.mid(1), environment, workDir);
}

QByteArray convertedWorkbook(const QByteArray& text) {
    QTemporaryDir dir;
    if (!writeBytes(dir.filePath(QStringLiteral("source.txt")), text) ||
        !runConvert({QStringLiteral("source.txt")}, dir.path()).ok())
        return QByteArray();
    // Read while `dir` still exists: its destructor removes the folder with the workbook in it.
    return readBytes(dir.filePath(QStringLiteral("source.xlsx")));
}
