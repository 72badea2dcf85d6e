/*
 * Forks a child that runs the procedure and sends its text back through a pipe. The parent reads
 * until the pipe ends or the time is up, then reaps the child and lets its exit status decide
 * between the text and a reason why there is none.
 */
#include "core/processsignals.h"
#include "tests/support/windowlikechild.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

QString inWindowLikeChild(const std::function<QString()>& procedure, int timeoutMs) {
    int channel[2];
    if (pipe(channel) != 0)
        return QStringLiteral("cannot make a pipe");
    const pid_t child = fork();
    if (child == 0) {
        ::close(channel[0]);
        // The signals as the window meets them, not as QtTest catches them.
        for (const int caught : {SIGXFSZ, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
            signal(caught, SIG_DFL);
        // Comes after the resets, which would otherwise undo what it sets.
        harvelo::turnWriteSignalsIntoErrors();
        const QByteArray said = procedure().toUtf8();
        const bool written =
            ::write(channel[1], said.constData(), size_t(said.size())) == ssize_t(said.size());
        // _exit() skips the exit handlers and buffered output the child inherited from the test
        // program.
        _exit(written ? 0 : 3);
    }
    ::close(channel[1]);
    QByteArray said;
    QElapsedTimer clock;
    clock.start();
    bool hung = false;
    // The parent has closed its own writing end, without which read() would never see the end of
    // the pipe.
    for (;;) {
        pollfd readable{channel[0], POLLIN, 0};
        // The limit covers the whole run, not each wait: of 60000 ms, 15000 are left after 45000,
        // however often the child writes.
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || ::poll(&readable, 1, left) <= 0) {
            hung = true;
            break;
        }
        char buffer[4096];
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        said.append(buffer, int(got));
    }
    ::close(channel[0]);
    // Must precede waitpid(), which would otherwise wait for the hung child.
    if (hung)
        ::kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Asked before WIFSIGNALED, since a child killed above would otherwise be reported as a crash
    // by signal.
    if (hung)
        return QStringLiteral("the procedure did not end within %1 s").arg(timeoutMs / 1000);
    if (WIFSIGNALED(status))
        return QStringLiteral("the procedure was killed by signal %1").arg(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the procedure could not report");
    return QString::fromUtf8(said);
}
