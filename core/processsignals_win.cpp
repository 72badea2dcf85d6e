#include "processsignals.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace harvelo {

namespace {

const char* terminationMessage = nullptr;

extern "C" void onTermination(int) {
    if (terminationMessage)
        std::fprintf(stderr, "%s\n", terminationMessage);
    std::_Exit(1);
}

}  // namespace

// Windows has neither SIGXFSZ nor SIGPIPE: a failed write already reports.
void turnWriteSignalsIntoErrors() {}

void stopWithMessageOnTermination(const char* message) {
    terminationMessage = message;
    std::signal(SIGTERM, onTermination);
}

}  // namespace harvelo
