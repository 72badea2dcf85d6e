/*
 * Builds test text from random pieces: ASCII runs, single multi-byte characters and separators.
 * Every choice comes from the caller's generator, so the same seed gives the same text.
 */
#include "tests/support/randomutf8.h"

#include <iterator>

QByteArray randomUtf8(std::mt19937& random, int pieces, char separator) {
    static const char* const characters[] = {"\xC3\xA0",        "\xC4\x90",     "\xE1\xBB\x87",
                                             "\xE2\x82\xAC",    "\xEF\xBF\xBD", "\xF0\x9D\x84\x9E",
                                             "\xF4\x8F\xBF\xBF"};
    QByteArray bytes;
    for (int piece = 0; piece < pieces; ++piece) {
        // Without a separator the remainder is 0 or 1, so the default case is never reached.
        switch (random() % (separator ? 3 : 2)) {
            case 0:
                for (int run = int(random() % 41); run > 0; --run) {
                    // Gives 0x20 to 0x7E, the printable ASCII characters; one equal to the
                    // separator becomes 'x'.
                    const char c = char(0x20 + random() % 0x5F);
                    bytes += c == separator ? 'x' : c;
                }
                break;
            case 1:
                bytes += characters[random() % std::size(characters)];
                break;
            default:
                bytes += separator;
        }
    }
    return bytes;
}
