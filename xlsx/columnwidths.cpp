#include "xlsx/columnwidths.h"

#include "xlsx/row.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace harvelo::xlsx {

namespace {

// Advance widths of Carlito Regular (metric-compatible with Calibri) at 11 pt
// and 96 dpi, in 1/16 pixel, rounded up; measured once with Qt's QRawFont. A
// character outside these tables counts as wide as a full em and a bit.
// U+0020 to U+007E
constexpr quint8 kBasicLatin[] = {
    53,  77,  94,  117, 119, 168, 160, 52,  72,  72,  117, 117, 59,  72,  60,  91,  119, 119, 119,
    119, 119, 119, 119, 119, 119, 119, 63,  63,  117, 117, 117, 109, 210, 136, 128, 125, 145, 115,
    108, 148, 147, 60,  75,  122, 99,  201, 152, 156, 122, 158, 128, 108, 115, 151, 133, 209, 122,
    115, 110, 72,  91,  72,  117, 117, 69,  113, 124, 100, 124, 117, 72,  111, 124, 54,  56,  107,
    54,  188, 124, 124, 124, 124, 82,  92,  79,  124, 106, 168, 102, 107, 93,  74,  108, 74,  117,
};
// U+00A0 to U+01B0
constexpr quint8 kLatinExtended[] = {
    53,  77,  117, 119, 117, 119, 117, 117, 92,  196, 95,  120, 117, 240, 119, 93,  80,  117, 79,
    79,  69,  129, 138, 60,  72,  58,  100, 120, 150, 158, 159, 109, 136, 136, 136, 136, 136, 136,
    180, 125, 115, 115, 115, 115, 60,  60,  60,  60,  147, 152, 156, 156, 156, 156, 156, 117, 156,
    151, 151, 151, 151, 115, 122, 124, 113, 113, 113, 113, 113, 113, 182, 100, 117, 117, 117, 117,
    54,  54,  54,  54,  124, 124, 124, 124, 124, 124, 124, 117, 125, 124, 124, 124, 124, 107, 124,
    107, 136, 113, 136, 113, 136, 113, 125, 100, 125, 100, 125, 100, 125, 100, 145, 134, 147, 130,
    115, 117, 115, 117, 115, 117, 115, 117, 115, 117, 148, 111, 148, 111, 148, 111, 148, 111, 147,
    124, 154, 125, 60,  54,  60,  54,  60,  54,  60,  54,  60,  54,  134, 110, 75,  56,  122, 107,
    107, 99,  54,  99,  54,  100, 62,  128, 88,  101, 58,  152, 124, 152, 124, 152, 124, 136, 148,
    124, 156, 124, 156, 124, 156, 124, 204, 200, 128, 82,  128, 82,  128, 82,  108, 92,  108, 92,
    108, 92,  108, 92,  115, 79,  115, 81,  115, 80,  151, 124, 151, 124, 151, 124, 151, 124, 151,
    124, 151, 124, 209, 168, 115, 107, 115, 110, 93,  110, 93,  110, 93,  57,  130, 145, 126, 124,
    125, 124, 129, 136, 109, 147, 161, 126, 124, 123, 115, 151, 112, 108, 117, 149, 133, 184, 68,
    64,  122, 107, 66,  109, 207, 152, 126, 156, 164, 136, 182, 154, 144, 124, 128, 108, 92,  108,
    101, 85,  125, 79,  115, 170, 142,
};
// U+1EA0 to U+1EF9
constexpr quint8 kVietnamese[] = {
    136, 113, 136, 113, 136, 113, 136, 113, 136, 113, 136, 113, 136, 113, 136, 113, 136, 113,
    136, 113, 136, 113, 136, 113, 115, 117, 115, 117, 115, 117, 115, 117, 115, 117, 115, 117,
    115, 117, 115, 117, 60,  54,  60,  54,  156, 124, 156, 124, 156, 124, 156, 124, 156, 124,
    156, 124, 156, 124, 164, 136, 164, 136, 164, 136, 164, 136, 164, 136, 151, 124, 151, 124,
    170, 142, 170, 142, 170, 142, 170, 142, 170, 142, 115, 107, 115, 107, 115, 107, 115, 107,
};
constexpr quint32 kWideCharacter = 240;
constexpr quint32 kDigit = kBasicLatin['0' - 0x20];
constexpr quint32 kPoint = kBasicLatin['.' - 0x20];
constexpr quint32 kMinus = kBasicLatin['-' - 0x20];
// The widest character any table gives, for the quick "it fits" test.
constexpr quint32 kWidestCharacter = kWideCharacter;

// What General prints is at most 11 characters long: longer numbers are
// rounded or turn to an exponent.
constexpr int kGeneralLength = 11;

// The space a cell leaves around its content: the 5 pixels the spreadsheet
// adds to every column for its margins and grid line, and 3 more so that a
// reader whose font renders a little wider than Calibri's hinted pixels still
// shows all of it.
constexpr int kMarginPixels = 8;

// ASCII by code, the controls and DEL as wide characters: one test a
// character for most texts.
constexpr std::array<quint8, 128> kAscii = [] {
    std::array<quint8, 128> widths{};
    for (size_t c = 0; c < widths.size(); ++c)
        widths[c] = c >= 0x20 && c < 0x7F ? kBasicLatin[c - 0x20] : quint8(kWideCharacter);
    return widths;
}();

quint32 characterWidth(char16_t c) {
    if (c < 0x80)
        return kAscii[c];
    if (c >= 0xA0 && c <= 0x1B0)
        return kLatinExtended[c - 0xA0];
    if (c >= 0x1EA0 && c <= 0x1EF9)
        return kVietnamese[c - 0x1EA0];
    return kWideCharacter;
}

// 0.5, 0.05, 0.005 … for 0, 1, 2 … decimal places.
double halfOfLastPlace(int decimals) {
    static const auto halves = [] {
        std::array<double, kMaxDecimalPlaces + 1> values{};
        double half = 0.5;
        for (double& value : values) {
            value = half;
            half /= 10;
        }
        return values;
    }();
    return halves[size_t(std::min(decimals, kMaxDecimalPlaces))];
}

int integerDigits(double magnitude) {
    int digits = 1;
    for (double limit = 10; magnitude >= limit && digits < 309; limit *= 10)
        ++digits;
    return digits;
}

// The width of a number as General prints it: its shortest text, at most
// kGeneralLength characters.
quint32 generalWidth(double value) {
    const double magnitude = std::fabs(value);
    if (magnitude < 1e11 && magnitude == std::floor(magnitude))
        return quint32(integerDigits(magnitude)) * kDigit + (value < 0 ? kMinus : 0);
    char text[32];
    const char* end = std::to_chars(text, text + sizeof text, value).ptr;
    const int length = std::min(int(end - text), kGeneralLength);
    // Every character but a sign or point is at most as wide as a digit.
    return quint32(length) * kDigit;
}

}  // namespace

void ColumnWidths::widen(int column, quint32 width) {
    if (size_t(column) >= content_.size())
        content_.resize(size_t(column) + 1, 0);
    quint32& widest = content_[size_t(column)];
    widest = std::max(widest, width);
}

// A custom format's width: a date's characters, or a number's digits, its
// thousands separators and what the format adds (a currency symbol counts
// as wide as any character).
quint32 ColumnWidths::customWidth(double value, int format) {
    const size_t index = size_t(format - kFirstCustomFormat);
    if (formats_.size() <= index)
        formats_.resize(index + 1);
    if (formats_[index].code.isEmpty())
        formats_[index] = harvelo::customFormat(format);
    const harvelo::CustomFormat& last = formats_[index];
    if (last.date)
        return quint32(last.characters) * kDigit;
    const double shown = std::fabs(value) + halfOfLastPlace(last.decimals);
    const int digits = integerDigits(shown);
    quint32 width = quint32(digits + last.decimals) * kDigit;
    if (last.grouped)
        width += quint32((digits - 1) / 3) * kPoint;
    if (last.decimals > 0)
        width += kPoint;
    if (value < 0)
        width += kMinus;
    return width + quint32(last.characters) * kWideCharacter;
}

void ColumnWidths::merge(const ColumnWidths& other) {
    if (other.content_.size() > content_.size())
        content_.resize(other.content_.size(), 0);
    for (size_t column = 0; column < other.content_.size(); ++column)
        content_[column] = std::max(content_[column], other.content_[column]);
}

void ColumnWidths::addNumber(int column, double value, int format) {
    if (format < 0) {
        widen(column, generalWidth(value));
        return;
    }
    if (format >= kFirstCustomFormat) {
        widen(column, customWidth(value, format));
        return;
    }
    const int decimals = format;
    // Rounding to the places shown may carry into one more integer digit.
    const double shown = std::fabs(value) + halfOfLastPlace(decimals);
    quint32 width = quint32(integerDigits(shown) + decimals) * kDigit;
    if (decimals > 0)
        width += kPoint;
    if (value < 0)
        width += kMinus;
    widen(column, width);
}

void ColumnWidths::addText(int column, QStringView text) {
    const qsizetype length = std::min<qsizetype>(text.size(), kFullTextLength);
    if (size_t(column) < content_.size() &&
        quint32(length) * kWidestCharacter <= content_[size_t(column)])
        return;
    quint32 width = 0;
    const char16_t* chars = text.utf16();
    for (const char16_t* c = chars; c < chars + length; ++c)
        width += *c < 0x80 ? kAscii[*c] : characterWidth(*c);
    widen(column, width);
}

int ColumnWidths::pixels(int column) const {
    if (column < 0 || size_t(column) >= content_.size())
        return kDefaultPixels;
    const int needed = int((content_[size_t(column)] + 15) / 16) + kMarginPixels;
    return std::max(needed, kDefaultPixels);
}

double columnWidthInCharacters(int pixels) {
    // As the spreadsheet reads it back: 7 pixels a character, to 1/256.
    return double(int(pixels / 7.0 * 256.0)) / 256.0;
}

}  // namespace harvelo::xlsx
