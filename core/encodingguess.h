#pragma once

#include "core/textencoding.h"

#include <QByteArray>

#include <optional>

namespace harvelo {

// What a text that is no UTF-8 plausibly is, for a hint; none when nothing
// fits well. `head` is the start of the file (a character starts there):
// UTF-16 without a byte-order mark shows there as text whose every other
// byte is mostly zero. `piece` holds the bytes that broke UTF-8: Vietnamese
// in windows-1258 shows there as tone marks (bytes of their own in that code
// page) right after vowels, and the letters only Vietnamese has (ă, đ, ơ,
// ư), which make up most of its bytes past ASCII.
std::optional<TextEncoding> likelyEncodingOf(const QByteArray& head, const QByteArray& piece);

}  // namespace harvelo
