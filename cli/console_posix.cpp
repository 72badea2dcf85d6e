/*
 * Answers for the standard streams through their descriptors, and fills closed ones before
 * anything else can take their numbers.
 */
#include "cli/console.h"

#include <QtGlobal>

#include <cerrno>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace harvelo {

void writeText(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
}

bool isTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

int terminalColumns(std::FILE* stream) {
    winsize size = {};
    // A terminal may answer with a width of 0, which counts as telling none.
    if (::ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

bool enableEscapeSequences(std::FILE* stream) {
    return isTerminal(stream) && qgetenv("TERM") != "dumb";
}

void useBinaryMode(std::FILE*) {}

ClosedStreams occupyClosedStandardStreams() {
    bool closed[3] = {};
    for (int fd = 0; fd < 3; ++fd) {
        // F_GETFD changes nothing; EBADF is the one failure that means the descriptor is not open.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        closed[fd] = true;
        // The lowest free number: this one, as those below it are open.
        ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    }
    return {closed[0], closed[1], closed[2]};
}

}  // namespace harvelo
