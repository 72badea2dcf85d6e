#pragma once

#include "xlsx/status.h"

#include <QString>
#include <QStringView>

#include <string>

namespace xlsx {

// The worksheet's limits, as the spreadsheet has them.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// Characters in one cell, counted as the spreadsheet counts them: UTF-16 code
// units of the text itself, before any escaping for the file.
constexpr int kMaxCellLength = 32767;

// "A" for column 0, "Z" for 25, "AA" for 26 … "XFD" for 16383; empty outside.
QString columnName(int column);
// The same letters appended to `out`; `column` must be in the sheet.
void appendColumnName(std::string& out, int column);

// Whether a text can be stored in a cell: at most kMaxCellLength UTF-16 code
// units, and no unpaired surrogate (which UTF-8, and so the file, cannot hold).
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
