/*
 * Rebuilds each argument as a QString by alternating runs of valid UTF-8, decoded whole, with
 * single bad bytes.
 */
#include "cli/commandarguments.h"
#include "core/utf8check.h"

#include <cstring>

namespace harvelo {

namespace {

QString decodeArgument(const char* argument) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(argument);
    const qint64 size = qint64(std::strlen(argument));
    QString decoded;
    for (qint64 at = 0; at < size;) {
        const qint64 bad = harvelo::findInvalidUtf8(bytes + at, size - at);
        const qint64 valid = bad < 0 ? size - at : bad;
        decoded += QString::fromUtf8(argument + at, int(valid));
        at += valid;
        // Steps over one bad byte, so the loop moves on even when `valid` is 0: a, \xe9, b gives
        // a, U+DCE9, b.
        if (bad >= 0)
            decoded += QChar(char16_t(0xDC00 + bytes[at++]));
    }
    return decoded;
}

}  // namespace

QStringList commandArguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << decodeArgument(argv[i]);
    return arguments;
}

}  // namespace harvelo
