#include "spreadsheet/cellreference.h"

namespace spreadsheet {

namespace {

int letterValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A' + 1;
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 1;
    return 0;
}

CellReference refused(QStringView text, const QString& why) {
    CellReference reference;
    reference.error = QStringLiteral("\"%1\" is not a single cell: %2").arg(text, why);
    return reference;
}

}  // namespace

CellReference parseCellReference(QStringView text) {
    const int size = int(text.size());
    int i = 0;
    int column = 0;
    while (i < size && letterValue(text[i]) != 0) {
        // Four letters already pass XFD; stop before the value can overflow.
        if (i == 3)
            return refused(text, QStringLiteral("the last column is XFD"));
        column = column * 26 + letterValue(text[i]);
        ++i;
    }
    const int letters = i;
    int row = 0;
    while (i < size && text[i].unicode() >= u'0' && text[i].unicode() <= u'9') {
        if (i - letters == 7)
            return refused(text, QStringLiteral("rows run from 1 to 1048576"));
        row = row * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    const int digits = i - letters;
    if (letters == 0 || digits == 0 || i != size || text[letters] == u'0') {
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

}  // namespace spreadsheet
