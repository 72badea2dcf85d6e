#pragma once

#include "error.h"
#include "formathint.h"
#include "texttable.h"

#include <QString>

namespace harvelo {

// The programmatic identifier of the spreadsheet server the conversion drives.
inline QString spreadsheetProgId() {
    return QStringLiteral("Excel.Application");
}

// Receives what a conversion reports while it runs. Called on the thread that
// runs the conversion.
class ConversionObserver {
public:
    virtual ~ConversionObserver() = default;
    // The status line's texts, in order: whether the output exists, the field
    // count before each row (through fieldCount), and "Convert OK !" at the end
    // of a success.
    virtual void status(const QString& text) { Q_UNUSED(text) }
    // The field count before each row; by default one more status text.
    virtual void fieldCount(int count) { status(QString::number(count)); }
    // Lines written so far out of all lines, after each row.
    virtual void progress(int linesWritten, int lineCount) {
        Q_UNUSED(linesWritten)
        Q_UNUSED(lineCount)
    }
    // Asked between rows; true stops the conversion without writing anything.
    virtual bool cancelRequested() { return false; }
};

struct ConversionResult {
    QString sourcePath;
    QString outputPath;
    Error error;              // kind None on success
    int rowsWritten = 0;      // rows that hold at least one cell
    qint64 cellsWritten = 0;  // cells with something in them
    FormatHint hint;          // what the source suggests, once it has been read

    bool ok() const { return !error.isError(); }
};

// Converts a comma-separated text file into a workbook at `outputPath`, or,
// when that is empty, at the path outputPathFor() derives from the source.
//
// Every non-empty line becomes a row (the first in row 2, row 1 stays empty)
// and every field a cell, written through the "Excel.Application" automation
// server one cell at a time. Any failure stops the conversion; the workbook is
// then not saved, so an earlier file at the output path stays as it was.
// `format` reads other text files: another delimiter, quoted fields, another
// encoding.
ConversionResult convertFile(const QString& sourcePath, const QString& outputPath = QString(),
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
