#pragma once

namespace harvelo {

enum class TextEncoding {
    Utf8,               // a UTF-16 or UTF-32 byte-order mark switches to that encoding
    Utf16,              // by its byte-order mark; without one little-endian, as Windows writes it
    Utf16LittleEndian,  // a byte-order mark, when there is one, must agree
    Utf16BigEndian,
    Windows1258,  // Vietnamese; tone marks are combined into letters (NFC)
    Windows1252,  // Western European
};

}  // namespace harvelo
