#pragma once

#include "common/cellnames.h"

#include <QString>
#include <QStringView>

namespace harvelo::spreadsheet {

using harvelo::cellName;
using harvelo::kMaxColumns;
using harvelo::kMaxRows;

// One cell named in A1 style, 0-based; or why the text names no single cell.
struct CellReference {
    int row = 0;
    int column = 0;
    QString error;  // null when the reference is valid

    bool ok() const { return error.isNull(); }
};

// Reads a single-cell reference such as "A2" or "xfd1048576": column letters
// A to XFD in either case, then a row 1 to 1048576 without leading zeros.
// Ranges ("A1:B2"), absolute markers ("$A$1") and blanks are refused.
CellReference parseCellReference(QStringView text);

// A rectangle of cells named in A1 style, 0-based, its corners included.
struct AreaReference {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
    QString error;  // null when the reference is valid

    bool ok() const { return error.isNull(); }
    int rows() const { return lastRow - firstRow + 1; }
    int columns() const { return lastColumn - firstColumn + 1; }
};

// Reads a reference of two cells and a colon between them, such as
// "A2:J1001", each read as parseCellReference() reads one. The corners may
// come in any order ("B7:A1" is A1:B7), as spreadsheet programs take them.
AreaReference parseAreaReference(QStringView text);

}  // namespace harvelo::spreadsheet
