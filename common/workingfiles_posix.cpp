#include "common/workingfiles.h"

#include <atomic>
#include <climits>
#include <cstring>

#include <unistd.h>

namespace harvelo {

namespace {

// A few at a time: each save has one, the reader none.
struct Slot {
    std::atomic<int> state{0};  // 0 free, 1 being filled or emptied, 2 holds a name
    char path[PATH_MAX] = {};
};
Slot slots[16];

}  // namespace

int rememberWorkingFile(const QByteArray& path) {
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < 16; ++i) {
        int expected = 0;
        if (!slots[i].state.compare_exchange_strong(expected, 1))
            continue;
        std::memcpy(slots[i].path, path.constData(), size_t(path.size()) + 1);
        slots[i].state = 2;
        return i;
    }
    return -1;
}

void forgetWorkingFile(int slot) {
    if (slot >= 0 && slot < 16)
        slots[slot].state = 0;
}

void removeWorkingFiles() {
    for (Slot& slot : slots) {
        if (slot.state == 2)
            ::unlink(slot.path);
    }
}

}  // namespace harvelo
