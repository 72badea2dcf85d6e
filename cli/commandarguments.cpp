/*
 * Finds characters standing for raw bytes, testing one at a time until the first hit.
 */
#include "cli/commandarguments.h"

namespace harvelo {

int undecodableByteAt(const QString& text, int index) {
    const char16_t c = text[index].unicode();
    if (c < 0xDC80 || c > 0xDCFF)
        return -1;
    if (index > 0 && text[index - 1].isHighSurrogate())
        return -1;
    // U+DCE9 gives 0xE9, the byte itself.
    return c - 0xDC00;
}

bool hasUndecodableBytes(const QString& name) {
    for (int i = 0; i < name.size(); ++i) {
        if (undecodableByteAt(name, i) >= 0)
            return true;
    }
    return false;
}

}  // namespace harvelo
