#pragma once

#include "tests/support/convertprocess.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A scratch folder for running harvelo-convert from bash as a user does:
// work/ is the current folder and tmp/ the TMPDIR, which must be empty again
// when a test is done.
class CommandFolder {
public:
    CommandFolder();

    bool isValid() const { return valid_; }
    const QString& work() const { return work_; }
    const QString& temp() const { return temp_; }

    // Runs `script` with bash (pipefail) in work/, $CONVERT naming
    // harvelo-convert and TMPDIR tmp/; one that hangs (a broken guard waiting
    // on a pipe) is killed after `timeoutMs`.
    ProcessRun shell(const QString& script, int timeoutMs = 600000) const;

    // Lets user 65534 write in work/ and tmp/.
    bool openToNobody();
    // As shell(), but run by root it runs as user 65534 in a folder opened to
    // them: a command that names a device or /dev/stdin as its output can
    // then harm nothing outside the folder, even with its guard broken.
    ProcessRun unprivilegedShell(const QString& script, int timeoutMs = 600000);

    // What a run left in the temp folder: nothing, if it cleaned up.
    QStringList leftInTemp() const;

private:
    QTemporaryDir root_;
    QString work_, temp_;
    bool valid_ = false;
};
