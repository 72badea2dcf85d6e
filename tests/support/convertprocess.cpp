#include "convertprocess.h"

#include "testfiles.h"

#include <QTemporaryDir>

ProcessRun finishProcess(QProcess& process, int timeoutMs) {
    ProcessRun run;
    if (!process.waitForFinished(timeoutMs)) {
        run.failure =
            QStringLiteral("%1 did not finish: %2\n").arg(process.program(), process.errorString());
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = run.finished ? process.exitCode() : -1;
    run.rawOut = process.readAllStandardOutput();
    run.out = QString::fromUtf8(run.rawOut);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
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
    const QStringList command = wrapper + QStringList{QStringLiteral(HARVELO_CONVERT_EXE)} + args;
    return runProcess(command.first(), command.mid(1), environment, workDir);
}

QByteArray convertedWorkbook(const QByteArray& text) {
    QTemporaryDir dir;
    if (!writeBytes(dir.filePath(QStringLiteral("source.txt")), text) ||
        !runConvert({QStringLiteral("source.txt")}, dir.path()).ok())
        return QByteArray();
    return readBytes(dir.filePath(QStringLiteral("source.xlsx")));
}
