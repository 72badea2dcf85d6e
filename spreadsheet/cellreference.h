#pragma once

#include "common/cellnames.h"

#include <QString>
#include <QStringView>

namespace spreadsheet {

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

}  // namespace spreadsheet
