#pragma once

// LibreOffice as a second, independent reader of our workbooks: it converts
// them headless (soffice --convert-to) to CSV or PDF.

#include <QList>
#include <QString>
#include <QStringList>

// Empty when LibreOffice is not installed.
QString libreOfficeExecutable();

// The files LibreOffice writes for `workbooks` (one soffice run), in `outDir`,
// named after each workbook: CSV unless `filter` names another (such as "pdf").
// The CSV is UTF-8 with every text cell quoted and numbers as shown, so that
// a number stored as text shows (readworkbook.py compare --csv).
// Empty when it succeeds, otherwise the reason.
// `inFilter`, when given, reads the inputs (such as a text file as CSV).
QString convertWithLibreOffice(
    const QStringList& workbooks, const QString& outDir,
    const QString& filter = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true"),
    const QString& inFilter = QString());

// RFC 4180 records, as LibreOffice writes its CSV.
QList<QStringList> parseCsv(const QString& text);
// The records of a CSV file LibreOffice wrote, NUL characters included.
QList<QStringList> readCsv(const QString& path);
