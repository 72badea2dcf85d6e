/*
 * Starts harvelo-convert through a shell that stops itself, then steers it with signals. start()
 * returns once /proc shows the stop, step() lets it run briefly and stops it again, and finish()
 * resumes it and collects the outcome. As exec keeps the process ID, pid_ serves for the shell and
 * the converter alike.
 */
#include "tests/support/convertprocess.h"
#include "tests/support/testfiles.h"

#include <signal.h>
#include <unistd.h>

namespace {

// The state letter of /proc/PID/stat: R, S, D, T (stopped), Z (ended) …; 0 when gone.
char processState(qint64 pid) {
    const QByteArray stat = readBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    // The name in parentheses may itself hold a ')', so the last one counts. In "42 (sh) T" it is
    // at index 6 and the state at 8.
    const int close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() ? stat[close + 2] : '\0';
}

}  // namespace

HeldConvert::~HeldConvert() {
    if (process_.state() != QProcess::NotRunning) {
        kill();
        process_.waitForFinished();
    }
}

bool HeldConvert::start(const QStringList& args, const QString& workDir,
                        const QProcessEnvironment& environment, const QString& shellPrefix) {
    process_.setWorkingDirectory(workDir);
    process_.setProcessEnvironment(environment);
    // The word after the script becomes $0, here the converter's path, and `args` become "$@", so
    // arguments with spaces arrive whole.
    process_.start(QStringLiteral("/bin/sh"),
                   QStringList{QStringLiteral("-c"),
                               shellPrefix + QStringLiteral(" kill -STOP $$; exec \"$0\" \"$@\""),
                               QStringLiteral(HARVELO_CONVERT_EXE)} +
                       args);
    if (!process_.waitForStarted())
        return false;
    pid_ = process_.processId();
    return waitStopped();
}

bool HeldConvert::waitStopped() {
    // 100000 rounds of at least 50 microseconds: gives up after some five seconds or more.
    for (int i = 0; i < 100000; ++i) {
        const char state = processState(pid_);
        if (state == 'T' || state == 't')
            return true;
        if (state == 'Z' || state == '\0')
            return false;
        usleep(50);
    }
    return false;
}

bool HeldConvert::step(int microseconds) {
    if (hasEnded())
        return false;
    ::kill(pid_t(pid_), SIGCONT);
    usleep(useconds_t(microseconds));
    ::kill(pid_t(pid_), SIGSTOP);
    // The stop signal may take effect a little after it is sent, so the state is awaited.
    return waitStopped();
}

bool HeldConvert::hasEnded() const {
    const char state = processState(pid_);
    return process_.state() == QProcess::NotRunning || state == 'Z' || state == '\0';
}

void HeldConvert::kill() {
    ::kill(pid_t(pid_), SIGKILL);
}

ConvertRun HeldConvert::finish() {
    ::kill(pid_t(pid_), SIGCONT);
    return finishProcess(process_);
}
