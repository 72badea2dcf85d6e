/*
 * Runs the script HARVELO_READ_WORKBOOK names in one of its modes and turns what it prints into Qt
 * values. Each public function goes through runReader(), those that expect a JSON object by way of
 * readJson(). Failures come back as text: in an error string, as the result of a comparison, or in
 * place of the sheet titles.
 */
#include "tests/support/workbookreader.h"

#include "tests/support/convertprocess.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

ProcessRun runReader(const QStringList& args) {
    return runPython(QStringList{QStringLiteral(HARVELO_READ_WORKBOOK)} + args);
}

// What a reader mode printed as a JSON object; an empty one with `error` set
// when it failed.
QJsonObject readJson(const QStringList& args, QString* error) {
    // Writes `error` only on failure, so callers must pass it in empty and can then take any text
    // in it as the sign of failure.
    const ProcessRun run = runReader(args);
    if (!run.ok()) {
        *error = run.err.isEmpty() ? run.output() : run.err;
        return QJsonObject();
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(run.rawOut, &parseError);
    // Also catches valid JSON that is not an object, such as an array: errorString() gives a text
    // even when parsing found no error, so the caller still sees a failure.
    if (!doc.isObject())
        *error = parseError.errorString();
    return doc.object();
}

}  // namespace

WorkbookContents readWorkbook(const QString& path) {
    WorkbookContents contents;
    const QJsonObject book = readJson({QStringLiteral("cells"), path}, &contents.error);
    // Returns with `ok` still false.
    if (!contents.error.isEmpty())
        return contents;
    const QJsonArray sheets = book.value(QStringLiteral("sheets")).toArray();
    for (const QJsonValue& sheet : sheets)
        contents.sheetTitles << sheet.toObject().value(QStringLiteral("title")).toString();
    // Appends in the same order as the titles, so sheets[i] belongs to sheetTitles[i]; a sheet
    // without cells still gets its empty map.
    for (const QJsonValue& sheet : sheets) {
        const QJsonObject cells = sheet.toObject().value(QStringLiteral("cells")).toObject();
        contents.sheets.append(QMap<QString, WorkbookCell>());
        // The reference holds only until the next append, which the next round of the loop makes.
        QMap<QString, WorkbookCell>& read = contents.sheets.last();
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            const QJsonObject cell = it.value().toObject();
            read.insert(it.key(), {cell.value(QStringLiteral("type")).toString(),
                                   cell.value(QStringLiteral("value")).toVariant(),
                                   cell.value(QStringLiteral("format")).toString()});
        }
    }
    // A second copy for tests that look at one sheet; without any sheet `cells` stays empty and
    // the read still counts as ok.
    if (!contents.sheets.isEmpty())
        contents.cells = contents.sheets.first();
    contents.ok = true;
    return contents;
}

QStringList readSheetTitles(const QString& path) {
    const ProcessRun run = runReader({QStringLiteral("titles"), path});
    // The reason takes the place of the titles, so a test comparing them fails and shows it.
    if (!run.ok())
        return {QStringLiteral("(not read: %1)").arg(run.output().trimmed())};
    return QString::fromUtf8(run.rawOut).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool readShownCells(const QString& workbook, QMap<QString, ShownCell>* cells, QString* error) {
    // A message left from an earlier call would make this one look failed.
    error->clear();
    const QJsonObject shown = readJson({QStringLiteral("shown"), workbook}, error);
    if (!error->isEmpty())
        return false;
    // Each value is a pair of type and text: {"A2": ["n", "1.50"]} becomes type "n" and text
    // "1.50" under "A2". Entries already in `cells` under other references stay.
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        const QJsonArray cell = it.value().toArray();
        cells->insert(it.key(), {cell.at(0).toString(), cell.at(1).toString()});
    }
    return true;
}

QString compareWithOpenpyxl(const QString& workbook, const QString& expectedPath, int sheet) {
    const ProcessRun check = runReader({QStringLiteral("compare"), expectedPath, workbook,
                                        QStringLiteral("--sheet"), QString::number(sheet)});
    // The prefix tells which reader objected, as the audit reports on LibreOffice too.
    return check.ok() ? QString() : QStringLiteral("openpyxl: ") + check.output();
}

QString compareCsvWithExpected(const QString& workbook, const QString& expectedPath,
                               const QString& csvPath) {
    const ProcessRun check = runReader(
        {QStringLiteral("compare"), expectedPath, workbook, QStringLiteral("--csv"), csvPath});
    return check.ok() ? QString() : check.output();
}

QJsonObject readSheetLayout(const QString& workbook, QString* error) {
    error->clear();
    return readJson({QStringLiteral("layout"), workbook}, error);
}
