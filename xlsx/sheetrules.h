#pragma once

#include "common/cellnames.h"
#include "xlsx/status.h"

#include <QString>
#include <QStringView>

#include <cstring>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace harvelo::xlsx {

// The worksheet's limits (common/sheetlimits.h) and cell names (common/cellnames.h).
using harvelo::appendCellName;
using harvelo::columnName;
using harvelo::kMaxCellLength;
using harvelo::kMaxColumns;
using harvelo::kMaxRows;

// Whether the UTF-16 text holds a surrogate (a unit whose top five bits are
// 11011); and, given `copyTo` (room for the text's units), copies the text
// there on the way. A block of units at a time; the last block ends with the
// text, over units already looked at (and copied), which is harmless.
inline bool holdsSurrogate(QStringView text, char16_t* copyTo = nullptr) {
    const char16_t* chars = text.utf16();
    const qsizetype size = text.size();
#ifdef __SSE2__
    // Eight units at a time: masked and compared, which sets both bytes of a
    // surrogate.
    if (size >= 8) {
        const __m128i topBits = _mm_set1_epi16(short(0xF800));
        const __m128i surrogate = _mm_set1_epi16(short(0xD800));
        const auto anyAt = [&](qsizetype at) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + at));
            if (copyTo)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(copyTo + at), units);
            return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, topBits), surrogate)) !=
                   0;
        };
        bool found = false;  // a search alone stops there, a copy goes on
        for (qsizetype at = 0; at + 8 < size && !(found && !copyTo); at += 8)
            found |= anyAt(at);
        const bool inLast = anyAt(size - 8);
        return found || inLast;
    }
#endif
    // Four units at a time: after the mask and the comparison a surrogate's
    // unit is zero, which the borrow of subtracting one from each unit marks
    // in that unit's top bit.
    if (size >= 4) {
        const auto anyAt = [&](qsizetype at) {
            quint64 units;
            std::memcpy(&units, chars + at, sizeof units);
            if (copyTo)
                std::memcpy(copyTo + at, &units, sizeof units);
            const quint64 zeroForSurrogate =
                (units & 0xF800F800F800F800ULL) ^ 0xD800D800D800D800ULL;
            return ((zeroForSurrogate - 0x0001000100010001ULL) & ~zeroForSurrogate &
                    0x8000800080008000ULL) != 0;
        };
        bool found = false;  // a search alone stops there, a copy goes on
        for (qsizetype at = 0; at + 4 < size && !(found && !copyTo); at += 4)
            found |= anyAt(at);
        const bool inLast = anyAt(size - 4);
        return found || inLast;
    }
    bool found = false;
    for (qsizetype i = 0; i < size; ++i) {
        if (copyTo)
            copyTo[i] = chars[i];
        found |= (chars[i] & 0xF800) == 0xD800;
    }
    return found;
}

// Why a text cannot be stored in a cell (see checkCellText()), or ok.
Status cellTextProblem(QStringView text);

// Whether a text can be stored in a cell: at most kMaxCellLength UTF-16 code
// units (else TooBigForSheet), and no unpaired surrogate (which UTF-8, and so
// the file, cannot hold: NotText). Nearly every text fits and holds no
// surrogate at all, which is found out here.
inline Status checkCellText(QStringView text) {
    if (text.size() <= kMaxCellLength && !holdsSurrogate(text))
        return Status();
    return cellTextProblem(text);
}

// Appends a cell's text as the character data of a sheet's <t> element, UTF-8.
// The text must have passed checkCellText().
//
// XML 1.0 cannot hold most C0 controls, U+FFFE or U+FFFF, so they are written
// as "_xHHHH_", which spreadsheet readers turn back into the character (tab
// and line feed stay as they are). Readers decode every "_xHHHH_", so an
// underscore that starts such a lookalike is itself written "_x005F_": both
// "_x0041_" and "_x0041" before a character that becomes an escape (whose
// escape would supply the closing "_"). &, < and > become entities.
void appendCellXml(QStringView text, std::string& out);

// The most bytes a unit of text becomes in a cell's XML ("_x0001_").
constexpr size_t kMaxXmlBytesPerUnit = 7;
// Writes what appendCellXml() appends at `out`, which has room for
// kMaxXmlBytesPerUnit bytes a unit of the text, and returns the end.
char* writeCellXml(QStringView text, char* out);

// Whether a text begins or ends with white space that a reader would drop
// unless the element says xml:space="preserve".
bool needsPreservedSpace(QStringView text);

}  // namespace harvelo::xlsx
