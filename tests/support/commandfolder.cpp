/*
 * Sets up a scratch folder with a working and a temp subfolder and runs bash scripts in it, if
 * need be as another user. The constructor makes the subfolders; both shell methods then go
 * through runShell, which builds the environment and command line and leaves the waiting to
 * finishProcess.
 */
#include "tests/support/commandfolder.h"

#include "tests/support/testfiles.h"

#include <QDir>
#include <QProcess>

#ifndef _WIN32
#include <unistd.h>
#endif

// work_ and temp_ are built from root_, so root_ has to stay declared before them in the class.
CommandFolder::CommandFolder()
    : work_(root_.filePath(QStringLiteral("work"))), temp_(root_.filePath(QStringLiteral("tmp"))) {
    valid_ = root_.isValid() && QDir().mkpath(work_) && QDir().mkpath(temp_);
}

namespace {

ProcessRun runShell(const QString& work, const QString& temp, const QStringList& user,
                    const QString& script, int timeoutMs) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CONVERT"), QStringLiteral(HARVELO_CONVERT_EXE));
    environment.insert(QStringLiteral("TMPDIR"), temp);
    QProcess process;
    process.setWorkingDirectory(work);
    process.setProcessEnvironment(environment);
    // With an empty `user` bash itself is the program; otherwise the words in `user` come first
    // and bash becomes an argument of theirs.
    const QStringList command =
        user + QStringList{QStringLiteral("/bin/bash"), QStringLiteral("-c"),
                           "set -o pipefail; " + script};
    process.start(command.first(), command.mid(1));
    return finishProcess(process, timeoutMs);
}

}  // namespace

ProcessRun CommandFolder::shell(const QString& script, int timeoutMs) const {
    return runShell(work_, temp_, QStringList(), script, timeoutMs);
}

bool CommandFolder::openToNobody() {
    // Qt's permissions take one hex digit each for owner, user, group and other. 0x7755 lets
    // others enter the root folder but not add to it, which they need to reach work/ and tmp/ at
    // all.
    const auto everyone = QFileDevice::Permissions(0x7777);
    return QFile::setPermissions(root_.path(), QFileDevice::Permissions(0x7755)) &&
           QFile::setPermissions(work_, everyone) && QFile::setPermissions(temp_, everyone);
}

ProcessRun CommandFolder::unprivilegedShell(const QString& script, int timeoutMs) {
#ifdef _WIN32
    return shell(script, timeoutMs);
#else
    // Switching to another user takes root's rights, so anyone else runs the script as themselves.
    if (::geteuid() != 0)
        return shell(script, timeoutMs);
    ProcessRun refused;
    refused.failure = QStringLiteral("cannot open the folder to user 65534\n");
    if (!openToNobody())
        return refused;
    return runShell(work_, temp_,
                    {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                     QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")},
                    script, timeoutMs);
#endif
}

QStringList CommandFolder::leftInTemp() const {
    return entries(temp_);
}
