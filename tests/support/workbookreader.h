#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// Reads workbooks with openpyxl (Debian's /usr/bin/python3 running
// readworkbook.py), independently of our own writer, once every part of them is
// valid against the spreadsheet schemas (workbookvalidation.h): otherwise the
// error names the failing parts. Cells are keyed by reference ("A2").

struct WorkbookCell {
    QString type;  // openpyxl's data type: "n" number, "s" text, "f" formula …
    QVariant value;
    QString format;
};

struct WorkbookContents {
    bool ok = false;
    QString error;  // why reading failed
    QStringList sheetTitles;
    QMap<QString, WorkbookCell> cells;          // of the first sheet
    QList<QMap<QString, WorkbookCell>> sheets;  // of every sheet, in order
};

WorkbookContents readWorkbook(const QString& path);
// The sheets' titles alone, without reading their cells (for large workbooks).
QStringList readSheetTitles(const QString& path);

struct ShownCell {
    QString type;  // openpyxl's: "s" text, "n" number …
    QString text;  // as Excel shows it: escapes decoded, numbers in their format
};
// Every non-empty cell of the first sheet as a spreadsheet shows it; false
// with the reason in `error` when it cannot be read.
bool readShownCells(const QString& workbook, QMap<QString, ShownCell>* cells, QString* error);

// Compares sheet `sheet` (0-based) with `expectedPath` (UTF-8, line k holds
// row k + 1 as comma-separated fields). Empty when it matches, otherwise the
// failing parts or the differences.
QString compareWithOpenpyxl(const QString& workbook, const QString& expectedPath, int sheet = 0);
// The same for LibreOffice's CSV export `csvPath` of the workbook.
QString compareCsvWithExpected(const QString& workbook, const QString& expectedPath,
                               const QString& csvPath);

// The first sheet's column widths, ignoredError elements and used range:
// {"widths": {"B": 59.43, …}, "ignored": [{"sqref": …}], "dimension": "A2:G6"}.
QJsonObject readSheetLayout(const QString& workbook, QString* error);
