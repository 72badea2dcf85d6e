/*
 * Runs a bash script in a scratch folder, with $CONVERT and TMPDIR set only in the child's
 * environment, and leaves the time limit and the collecting of output to finishProcess.
 */
#include "commandfolder.h"

#include "testfiles.h"

#include <QDir>
#include <QProcess>

CommandFolder::CommandFolder()
    : work_(root_.filePath(QStringLiteral("work"))), temp_(root_.filePath(QStringLiteral("tmp"))) {
    valid_ = root_.isValid() && QDir().mkpath(work_) && QDir().mkpath(temp_);
}

ProcessRun CommandFolder::shell(const QString& script, int timeoutMs) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CONVERT"), QStringLiteral(HARVELO_CONVERT_EXE));
    environment.insert(QStringLiteral("TMPDIR"), temp_);
    QProcess process;
    process.setWorkingDirectory(work_);
    process.setProcessEnvironment(environment);
    // Without pipefail a pipeline reports only its last command's status, and an earlier failure
    // would go unseen.
    process.start(QStringLiteral("/bin/bash"),
                  {QStringLiteral("-c"), "set -o pipefail; " + script});
    return finishProcess(process, timeoutMs);
}

QStringList CommandFolder::leftInTemp() const {
    return entries(temp_);
}
