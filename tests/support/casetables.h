#pragma once

// Cases that several test programs run through their own path (the cell
// classifier, the spreadsheet server, the whole conversion): each table is
// written out once here, and a test turns it into its QTest _data() rows.

#include <QList>
#include <QString>

// A text the workbook format could take for one of its own "_xHHHH_" escapes
// (or one that only nearly looks like one) and how the file must store it so
// that a spreadsheet shows it as written: a real lookalike gets its "_" escaped
// as "_x005F_".
struct LookalikeCase {
    const char* name;
    QString text;
    QString stored;  // the text as the sheet's XML holds it
};
const QList<LookalikeCase>& escapeLookalikes();

// 32,767 characters of "_x0041_" lookalikes: a cell's limit counted as the
// spreadsheet counts, although the file stores each as 13 characters.
QString lookalikesAtTheLimit();

// How a field's text is stored: a number only when it shows exactly as
// written, with the decimal places it was written with; all else text.
struct NumberCase {
    const char* name;
    QString text;
    bool number;
    double value;  // when a number
    int places;    // when a number: its decimal places, or -1 for the General format
};
const QList<NumberCase>& numberCases();
