#include "core/utf8lengths.h"

namespace harvelo {

namespace {

// Bytes in the character that lead byte `c` of valid UTF-8 starts.
int sequenceLength(unsigned char c) {
    return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
}

}  // namespace

qint64 wholeUtf8Prefix(const char* s, qint64 n) {
    // Step back over at most three continuation bytes to the lead byte.
    qint64 lead = n;
    while (lead > 0 && n - lead < 4 && (static_cast<unsigned char>(s[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return n;
    const qint64 length = sequenceLength(static_cast<unsigned char>(s[lead - 1]));
    return n - (lead - 1) < length ? lead - 1 : n;
}

qint64 utf16Length(const char* s, qint64 n) {
    qint64 units = 0;
    for (qint64 i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) != 0x80)
            units += sequenceLength(c) == 4 ? 2 : 1;
    }
    return units;
}

}  // namespace harvelo
