#include "common/savestate.h"
#include "core/processsignals.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace harvelo {

namespace {

const char* messageBefore = nullptr;
const char* messageAfter = nullptr;

extern "C" void onTermination(int signal) {
    if (stopsHeld()) {
        recordHeldStop(signal);
        std::signal(signal, onTermination);  // Windows resets it on delivery
        return;
    }
    if (messageBefore)
        std::fprintf(stderr, "%s%s%s\n", messageBefore, stopSignalName(signal), messageAfter);
    std::_Exit(1);
}

}  // namespace

// Windows has neither SIGXFSZ nor SIGPIPE: a failed write already reports;
// its working files have no name that could stay behind.
void turnWriteSignalsIntoErrors() {}

void stopWithMessageOnTermination(const char* before, const char* after) {
    messageBefore = before;
    messageAfter = after;
    std::signal(SIGTERM, onTermination);
}

const char* stopSignalName(int signal) {
    return signal == SIGINT ? "SIGINT" : "SIGTERM";
}

}  // namespace harvelo
