#pragma once

#include <QByteArray>
#include <QString>

// Checks the parts of a workbook against the spreadsheet schemas in
// tests/data/ooxml-schemas with xmllint (support/validatexlsx.py, which the
// workbook readers here also run before reading). Spreadsheet programs offer
// to "repair" a part that is out of schema order although lenient readers
// open it.
//
// Each returns a null string when valid; otherwise one line per failing part:
// the part's name and its first error, e.g.
// "xl/worksheets/sheet1.xml does not match sml-sheet.xsd: line 1: …".

// Every XML part of `path`: an .xlsx file, or a folder one was unpacked into.
QString validateWorkbookParts(const QString& path);

// One part; `partName` is its name in the package ("xl/styles.xml",
// "_rels/.rels"), which picks the schema. Parts without one here (the theme,
// docProps/core.xml) are checked for well-formedness only.
QString validateWorkbookPart(const QString& partName, const QByteArray& xml);
