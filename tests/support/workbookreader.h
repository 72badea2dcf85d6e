#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

// Reads a workbook with openpyxl (Debian's /usr/bin/python3), independently of
// our own writer, once every part of it is valid against the spreadsheet
// schemas (workbookvalidation.h): otherwise `error` names the failing parts.
// Cells are keyed by reference ("A2") in the first sheet.
struct WorkbookCell {
    QString type;  // openpyxl's data type: "n" number, "s" text, "f" formula …
    QVariant value;
    QString format;
};

struct WorkbookContents {
    bool ok = false;
    QString error;  // why reading failed
    QStringList sheetTitles;
    QMap<QString, WorkbookCell> cells;  // of the first sheet
};

WorkbookContents readWorkbook(const QString& path);

// The path of a fixture file under tests/data.
QString fixturePath(const QString& name);

// RFC 4180 records, as LibreOffice writes its CSV.
QList<QStringList> parseCsv(const QString& text);

// `text` (UTF-8) in another encoding, as iconv writes it; a test fixture
// maker independent of our own decoders.
QByteArray iconvFromUtf8(const QByteArray& text, const QString& encoding);
