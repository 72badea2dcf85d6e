#include "common/savestate.h"
#include "common/workingfiles.h"
#include "core/processsignals.h"

#include <csignal>
#include <cstring>

#include <unistd.h>

namespace harvelo {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

const char* messageBefore = nullptr;
const char* messageAfter = nullptr;

void writeAll(const char* text) {
    // Only async-signal-safe calls here; a failed write has nowhere to go.
    const ssize_t written = ::write(2, text, std::strlen(text));
    static_cast<void>(written);
}

extern "C" void onStopWithMessage(int signal) {
    if (stopsHeld()) {
        recordHeldStop(signal);
        return;
    }
    removeWorkingFiles();
    if (messageBefore) {
        writeAll(messageBefore);
        writeAll(stopSignalName(signal));
        writeAll(messageAfter);
        writeAll("\n");
    }
    ::_exit(1);
}

// The window's way: the working files go, then the signal ends the process
// as it would have.
extern "C" void onStop(int signal) {
    removeWorkingFiles();
    std::signal(signal, SIG_DFL);
    ::raise(signal);  // delivered once the handler returns
}

void handleStops(void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (const int signal : kStopSignals)
        sigaddset(&action.sa_mask, signal);
    for (const int signal : kStopSignals)
        sigaction(signal, &action, nullptr);
}

}  // namespace

void turnWriteSignalsIntoErrors() {
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    handleStops(onStop);
}

void stopWithMessageOnTermination(const char* before, const char* after) {
    messageBefore = before;
    messageAfter = after;
    handleStops(onStopWithMessage);
}

const char* stopSignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "SIGTERM";
    }
}

}  // namespace harvelo
