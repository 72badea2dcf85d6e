#include "spreadsheet/cellreference.h"

#include "common/qtinternals.h"

#include <algorithm>

namespace harvelo::spreadsheet {

namespace {

// 1 for "A" or "a" … 26 for "Z" or "z", 0 for anything else: setting the
// bit 0x20 makes a capital small and leaves every other character outside
// "a" … "z".
int letterValue(char16_t c) {
    const unsigned small = unsigned(c | 0x20) - u'a';
    return small < 26 ? int(small) + 1 : 0;
}

// 0 … 9 for a digit, more for anything else.
unsigned digitValue(char16_t c) {
    return unsigned(c) - u'0';
}

// Reads the four units at `c` as a number, or returns false when one of
// them is no digit. A text's units are 16 bits, so the four make one 64-bit
// word (the first unit the lowest), checked and multiplied out at once.
bool readFourDigits(const char16_t* c, unsigned* value) {
    const quint64 units = harvelo::fourUnitsAsWord(c);
    // Each unit less '0': a digit leaves 0 … 9, and the first unit that is no
    // digit leaves more than 9 (below '0' it wraps, and what its borrow does
    // to the units after it no longer matters).
    const quint64 digits = units - 0x0030003000300030ULL;
    // Adding 0x76 takes a unit of more than 9 to 0x80 or more.
    if (((digits + 0x0076007600760076ULL) | digits) & 0xFF80FF80FF80FF80ULL)
        return false;
    // The top unit of the product sums the first digit times 1000, the
    // second times 100, the third times 10 and the fourth; the units below
    // stay under 1000 and carry nothing into it.
    *value = unsigned((digits * 0x03E80064000A0001ULL) >> 48);
    return true;
}

CellReference refused(QStringView text, const QString& why) {
    CellReference reference;
    reference.error = QStringLiteral("\"%1\" is not a single cell: %2").arg(text, why);
    return reference;
}

// The whole reading, which works out why a text names no cell: taken for
// every text the quick reading below does not accept.
Q_NEVER_INLINE CellReference parseSlowly(QStringView text) {
    const char16_t* c = text.utf16();
    const int size = int(text.size());
    int i = 0;
    int column = 0;
    for (int letter; i < size && (letter = letterValue(c[i])) != 0; ++i) {
        // Four letters already pass XFD; stop before the value can overflow.
        if (i == 3)
            return refused(text, QStringLiteral("the last column is XFD"));
        column = column * 26 + letter;
    }
    const int letters = i;
    int row = 0;
    for (unsigned digit; i < size && (digit = digitValue(c[i])) <= 9; ++i) {
        if (i - letters == 7)
            return refused(text, QStringLiteral("rows run from 1 to 1048576"));
        row = row * 10 + int(digit);
    }
    const int digits = i - letters;
    if (letters == 0 || digits == 0 || i != size || c[letters] == u'0') {
        if (letters > 0 && digits > 0 && i == size && row == 0)
            return refused(text, QStringLiteral("rows run from 1 to 1048576"));
        return refused(text,
                       QStringLiteral("write a column and a row in A1 style, such as \"B7\""));
    }
    if (column > kMaxColumns)
        return refused(text, QStringLiteral("the last column is XFD"));
    if (row > kMaxRows)
        return refused(text, QStringLiteral("rows run from 1 to 1048576"));
    CellReference reference;
    reference.row = row - 1;
    reference.column = column - 1;
    return reference;
}

}  // namespace

CellReference parseCellReference(QStringView text) {
    // The references a conversion sends, in one pass: one to three letters,
    // then one to seven digits, the first not 0, and the two in range. The
    // counts are checked at the end (unsigned values wrap harmlessly before).
    const char16_t* const c = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    unsigned column = 0;
    for (unsigned letter; i < size && (letter = unsigned(letterValue(c[i]))) != 0; ++i)
        column = column * 26 + letter;
    const qsizetype letters = i;
    unsigned row = 0;
    if (size - i >= 4 && readFourDigits(c + i, &row))
        i += 4;
    for (unsigned digit; i < size && (digit = digitValue(c[i])) <= 9; ++i)
        row = row * 10 + digit;
    if (i != size || size_t(letters - 1) >= 3 || size_t(size - letters - 1) >= 7 ||
        c[letters] == u'0' || column > unsigned(kMaxColumns) || row > unsigned(kMaxRows))
        return parseSlowly(text);
    return {int(row) - 1, int(column) - 1, QString()};  // built in place, nothing to destroy
}

AreaReference parseAreaReference(QStringView text) {
    AreaReference area;
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) {
        area.error =
            QStringLiteral("\"%1\" is not a range: write two cells and a colon, such as \"A2:J9\"")
                .arg(text);
        return area;
    }
    // Read by the whole reading, which parseCellReference() takes for a text
    // it does not accept quickly: that one stays a single cell's, inlined
    // into the path of every cell.
    const CellReference first = parseSlowly(text.left(colon));
    const CellReference last = parseSlowly(text.mid(colon + 1));
    if (!first.ok() || !last.ok()) {
        area.error = first.ok() ? last.error : first.error;
        return area;
    }
    area.firstRow = std::min(first.row, last.row);
    area.lastRow = std::max(first.row, last.row);
    area.firstColumn = std::min(first.column, last.column);
    area.lastColumn = std::max(first.column, last.column);
    return area;
}

}  // namespace harvelo::spreadsheet
