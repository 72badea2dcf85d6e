#include "spreadsheet/cellreference.h"

namespace spreadsheet {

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
    for (unsigned digit; i < size && (digit = digitValue(c[i])) <= 9; ++i)
        row = row * 10 + digit;
    if (i != size || size_t(letters - 1) >= 3 || size_t(size - letters - 1) >= 7 ||
        c[letters] == u'0' || column > unsigned(kMaxColumns) || row > unsigned(kMaxRows))
        return parseSlowly(text);
    return {int(row) - 1, int(column) - 1, QString()};  // built in place, nothing to destroy
}

}  // namespace spreadsheet
