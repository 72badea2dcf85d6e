/*
 * Ignores two signals so that the write itself fails with an error code, and ends the process from
 * a handler on SIGTERM. The handler reads a message pointer that was stored beforehand, since it
 * cannot build text itself.
 */
#include "processsignals.h"

#include <csignal>
#include <cstring>

#include <unistd.h>

namespace harvelo {

namespace {

const char* terminationMessage = nullptr;

extern "C" void onTermination(int) {
    // Only async-signal-safe calls here.
    if (terminationMessage) {
        const ssize_t written = ::write(2, terminationMessage, std::strlen(terminationMessage));
        static_cast<void>(written);
        const ssize_t newline = ::write(2, "\n", 1);
        static_cast<void>(newline);
    }
    ::_exit(1);
}

}  // namespace

void turnWriteSignalsIntoErrors() {
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

void stopWithMessageOnTermination(const char* message) {
    // Stored before the handler is installed, so a signal arriving right after finds the message.
    terminationMessage = message;
    struct sigaction action = {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace harvelo
