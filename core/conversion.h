#pragma once

#include "core/error.h"
#include "core/formathint.h"
#include "core/outputpath.h"
#include "core/texttable.h"
#include "core/valuereading.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace harvelo {

// The programmatic identifier of the spreadsheet server the conversion drives.
inline QString spreadsheetProgId() {
    return QStringLiteral("Excel.Application");
}

// Receives what a conversion reports while it runs, in this order: whether
// the output exists, before anything is read; the field count before each row
// and the progress after it; converted() at the end of a success. Called on
// the thread that runs the conversion. The window words these events.
class ConversionObserver {
public:
    virtual ~ConversionObserver() = default;
    // Whether a file is at the output path already (a success replaces it).
    virtual void outputChecked(bool exists) { Q_UNUSED(exists) }
    // The number of fields of the row about to be written.
    virtual void fieldCount(int count) { Q_UNUSED(count) }
    // Lines written so far out of all lines, after each row.
    virtual void progress(int linesWritten, int lineCount) {
        Q_UNUSED(linesWritten)
        Q_UNUSED(lineCount)
    }
    // The workbook was saved.
    virtual void converted() {}
    // Asked between rows; true stops the conversion without writing anything.
    virtual bool cancelRequested() { return false; }
};

struct ConversionResult {
    QString sourcePath;
    QString outputPath;
    Error error;              // kind None on success; a write failure names no line
    int rowsWritten = 0;      // rows that hold at least one cell
    qint64 cellsWritten = 0;  // cells with something in them
    FormatHint hint;          // what the source suggests, once it has been read
    // Of convertFiles(): what each source suggests, in their order, as far as
    // they were read.
    std::vector<FormatHint> hints;
    QStringList sheetNames;  // the workbook's sheets, once it was saved
    // How each source's columns were read, in their order, once the
    // workbook was started.
    std::vector<TableReading> readings;

    bool ok() const { return !error.isError(); }
};

// What a conversion of `sourcePath` that ran out of memory before it began
// (its thread could not be started) reports.
ConversionResult outOfMemoryResult(const QString& sourcePath, const QString& outputPath);

// Converts a comma-separated text file into a workbook at `outputPath`, or,
// when that is empty, at the path outputPathFor() derives from the source.
//
// Every non-empty line becomes a row (the first in row 2, row 1 stays empty)
// and every field a cell, written through the "Excel.Application" automation
// server one cell at a time, or a block of rows at a time when the server is
// registered as taking blocks (automation::CellTransfer). With
// `format.split`, records past a sheet's last row go on in row 2 of a
// further sheet ("Sheet2", "Sheet3" …); a record is never cut between two
// sheets. Any failure stops the conversion; the workbook is then not saved,
// so an earlier file at the output path stays as it was. `format` reads
// other text files: another delimiter, quoted fields, another encoding.
ConversionResult convertFile(const QString& sourcePath, const QString& outputPath = QString(),
                             ConversionObserver* observer = nullptr,
                             const TextFormat& format = TextFormat());

// Several text files into one workbook at `outputPath`, a sheet for each in
// the order given, named after its file's name without the extension (made
// a valid sheet name: see uniqueSheetName). Every source is read and checked
// before the workbook is started, so one that cannot be converted leaves no
// workbook; the result's source path then names it. With `format.split` a
// source longer than a sheet goes on over sheets "a (2)", "a (3)" …
ConversionResult convertFiles(const QStringList& sourcePaths, const QString& outputPath,
                              ConversionObserver* observer = nullptr,
                              const TextFormat& format = TextFormat());

// The same conversion for text that has no file (standard input, a pipe):
// the result's source path stays empty and `outputPath` must be given. The
// source is read piece by piece and refused at its first line past a
// worksheet's limits, so an endless stream ends with an error.
ConversionResult convertText(QIODevice& source, const QString& outputPath,
                             ConversionObserver* observer = nullptr,
                             const TextFormat& format = TextFormat());
// The same for text already in memory.
ConversionResult convertText(QByteArray text, const QString& outputPath,
                             ConversionObserver* observer = nullptr,
                             const TextFormat& format = TextFormat());

}  // namespace harvelo
