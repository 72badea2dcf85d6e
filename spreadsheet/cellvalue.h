#pragma once

#include "xlsx/row.h"

#include <QStringView>

namespace harvelo::spreadsheet {

using xlsx::CellKind;
using xlsx::kGeneralFormat;
using xlsx::kMaxDecimalPlaces;
// Spreadsheet programs show number formats to at most 20 places (LibreOffice
// prints 0.000000000000000000012 as 0.000000000000000000010), so a longer
// decimal could not be shown as written and stays text.
constexpr int kMaxNumberPlaces = 20;
static_assert(kMaxNumberPlaces <= kMaxDecimalPlaces);
using xlsx::numberFormatCode;
// Excel keeps 15 significant digits; more would be silently rounded.
constexpr int kMaxSignificantDigits = 15;
// Integers up to this many digits show in full under General; longer ones need "0".
constexpr int kMaxGeneralDigits = 11;

struct CellValue {
    CellKind kind = CellKind::Empty;
    double number = 0;
    int decimals = kGeneralFormat;  // numbers only
};

// How a field's text is stored. A plain decimal becomes a number, formatted to
// show exactly as written: an optional "-", an integer part that is "0" or has
// no leading zero, optionally "." and one or more digits, at most 15 significant
// digits (from the first non-zero digit to the end) and not a negative zero.
// Everything else is text, kept unchanged; an empty text leaves the cell empty.
// The conversion does not depend on the locale.
CellValue classifyCell(QStringView text);

}  // namespace harvelo::spreadsheet
