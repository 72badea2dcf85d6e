#pragma once

#include "common/cellnames.h"
#include "xlsx/status.h"

#include <QString>
#include <QStringView>

#include <string>

namespace xlsx {

// The worksheet's limits (common/sheetlimits.h) and cell names (common/cellnames.h).
using harvelo::appendCellName;
using harvelo::columnName;
using harvelo::kMaxCellLength;
using harvelo::kMaxColumns;
using harvelo::kMaxRows;

// Whether a text can be stored in a cell: at most kMaxCellLength UTF-16 code
// units (else TooBigForSheet), and no unpaired surrogate (which UTF-8, and so
// the file, cannot hold: NotText).
Status checkCellText(QStringView text);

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

// Whether a text begins or ends with white space that a reader would drop
// unless the element says xml:space="preserve".
bool needsPreservedSpace(QStringView text);

}  // namespace xlsx
