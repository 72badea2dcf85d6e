#include "core/conversion.h"

#include "common/filenames.h"
#include "common/messages.h"
#include "common/sheetnames.h"
#include "common/standardoutput.h"
#include "common/varianttext.h"
#include "core/cellblock.h"
#include "core/fieldsahead.h"
#include "core/fileidentity.h"
#include "core/sourcefile.h"
#include "core/spreadsheetrun.h"
#include "core/textreader.h"
#include "core/valuereading.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <new>
#include <vector>

namespace harvelo {

namespace {

ConversionObserver& quietObserver() {
    static ConversionObserver observer;
    return observer;
}

Error cancelled() {
    return Error(ErrorKind::Cancelled, Messages::tr("the conversion was stopped"));
}

// The records of one sheet: `count` records of `table` from `first` on.
struct SheetPart {
    const LineTable* table;
    size_t tableIndex;
    int first;
    int count;
    QString name;
};

// The sheets the tables fill, in order: one per table, or, where a table has
// more records than a sheet has rows (format.split), as many as it needs.
// One table gives "Sheet1", "Sheet2" …; several are named after `names`, a
// table's later sheets "a (2)", "a (3)" …
std::vector<SheetPart> sheetParts(const std::vector<LineTable>& tables, const QStringList& names) {
    std::vector<SheetPart> parts;
    QStringList taken;
    for (size_t t = 0; t < tables.size(); ++t) {
        const LineTable& table = tables[t];
        int first = 0;
        do {
            const int count = std::min(table.count() - first, kMaxLines);
            const QString name = names.isEmpty() ? defaultSheetName(int(parts.size()) + 1)
                                                 : uniqueSheetName(names[int(t)], taken);
            taken << name;
            parts.push_back({&table, t, first, count, name});
            first += count;
        } while (first < table.count());
    }
    return parts;
}

// The value a field is written as: its text, or what its column reads in it,
// held in the column's own value (rewritten in place, as the texts are).
template <typename T>
T& valueIn(QVariant& slot) {
    if (slot.userType() != qMetaTypeId<T>())
        slot = QVariant::fromValue(T());
    return *static_cast<T*>(slot.data());
}

// Out of line: the usual cell, a plain text, stays the loop's own.
Q_NEVER_INLINE const QVariant& cellValue(const QVariant& field, const QString& text, int column,
                                         FieldReader& reader, std::vector<QVariant>& held) {
    const FieldReading read = reader.read(nonNullView(text), column);
    if (read.kind == FieldReading::AsText)
        return field;
    if (held.size() <= size_t(column))
        held.resize(size_t(column) + 1);
    QVariant& slot = held[size_t(column)];
    if (read.kind == FieldReading::Number)
        valueIn<ReadNumber>(slot) = read.number;
    else
        valueIn<KeptText>(slot).text = text;
    return slot;
}

// Everything after the sources have been read: the automation requests, sheet
// after sheet, and the save. `names` names the sheets of several tables.
void convertTables(const std::vector<LineTable>& tables, const QStringList& names,
                   const ValueSettings& values, ConversionObserver& report,
                   ConversionResult& result) {
    if (report.cancelRequested()) {
        result.error = cancelled();
        return;
    }
    // Each column's conventions come from all its fields, before the first
    // cell is written, so a table split over sheets reads alike on each.
    result.readings.clear();
    for (const LineTable& table : tables)
        result.readings.push_back(readingOf(table, values));

    // The server keeps its working files beside the workbook it will write.
    automation::ServerOptions serverOptions;
    // Standard output has no folder: its working files go to the temp folder.
    if (result.outputPath != standardOutputPath())
        serverOptions.workingFolder = QFileInfo(result.outputPath).absolutePath();
    SpreadsheetRun run(spreadsheetProgId(), serverOptions, result.outputPath);
    // Ends the run at a failure or when the user stops it; nothing is saved.
    const auto stop = [&](bool cancelling) {
        const Error error = run.finish();
        result.error = cancelling ? cancelled() : error;
    };
    if (Error error = run.open(); error.isError()) {
        stop(false);
        return;
    }

    const std::vector<SheetPart> parts = sheetParts(tables, names);
    int lineCount = 0;
    for (const LineTable& table : tables)
        lineCount += table.count();
    int linesWritten = 0;
    // The values read from the fields are reused from row to row.
    std::vector<QVariant> readValues;
    std::vector<QVariant> blockValues;  // a row's fields with the values read from them
    // The rows gathered for the next block, from `blockStart` (0-based in the
    // part) on, when the server takes blocks.
    CellBlock block;
    int blockStart = 0;
    // Counts the first `count` of `fields` of a row in a block into the
    // result, as the row written cell by cell below counts its own.
    const auto countCells = [&](const QVariant* fields, int count) {
        int cells = 0;
        for (int f = 0; f < count; ++f)
            if (const QString* text = constTextOrNull(fields[f]); text && !text->isEmpty())
                ++cells;
        result.cellsWritten += cells;
        result.rowsWritten += cells > 0 ? 1 : 0;
    };
    // Sends the block gathered; false, with the run ended, when it failed.
    const auto sendBlock = [&]() {
        if (block.isEmpty())
            return true;
        const int rows = block.rows();
        if (!run.writeBlock(kFirstRow - 1 + blockStart, block.take())) {
            stop(false);
            return false;
        }
        linesWritten += rows;
        report.progress(linesWritten, lineCount);
        return true;
    };
    for (size_t p = 0; p < parts.size(); ++p) {
        const SheetPart& part = parts[p];
        const TableReading& reading = result.readings[part.tableIndex];
        FieldReader reader(reading);
        // Under the C rules no column is read: the server reads every text.
        const bool reads = !reading.readColumns.empty();
        if (!run.startSheet(int(p), part.name)) {
            stop(false);
            return;
        }
        // The fields are values reused from block to block (see rewritableText()),
        // decoded ahead of the requests.
        FieldsAhead ahead(*part.table, part.first, part.count);
        for (int k = 0; k < part.count; ++k) {
            if (report.cancelRequested()) {
                stop(true);
                return;
            }
            const int i = part.first + k;
            const QVariant* fields = nullptr;
            const int fieldCount = ahead.next(fields);
            if (run.takesBlocks()) {
                // A block holds the values read from the fields, as a row
                // written cell by cell sends them.
                if (reads) {
                    blockValues.assign(fields, fields + fieldCount);
                    for (int f = 0; f < fieldCount; ++f) {
                        const QString* text = constTextOrNull(fields[f]);
                        if (text && !text->isEmpty() && reading.readsColumn(f))
                            blockValues[size_t(f)] =
                                cellValue(fields[f], *text, f, reader, readValues);
                    }
                }
                const QVariant* row = reads ? blockValues.data() : fields;
                CellBlock::Fit fit = block.add(row, fieldCount);
                if (fit == CellBlock::Fit::Full) {
                    if (!sendBlock())
                        return;
                    fit = block.add(row, fieldCount);
                }
                if (fit == CellBlock::Fit::Added) {
                    if (block.rows() == 1)
                        blockStart = k;
                    report.fieldCount(fieldCount);
                    countCells(fields, fieldCount);
                    continue;
                }
                // The rows before this one go first: rows arrive in order.
                if (!sendBlock())
                    return;
            }
            report.fieldCount(fieldCount);
            run.startRow(kFirstRow - 1 + k, fieldCount);
            int cells = 0;
            for (int f = 0; f < fieldCount; ++f) {
                const QVariant& field = fields[f];
                // Every field holds a text (see rewritableText()).
                const QString* text = constTextOrNull(field);
                const bool empty = !text || text->isEmpty();
                cells += empty ? 0 : 1;
                if (!run.writeCell(f, reads && !empty && reading.readsColumn(f)
                                          ? cellValue(field, *text, f, reader, readValues)
                                          : field)) {
                    stop(false);
                    // A fault of the field itself is on this line; a failure to
                    // write is not, as rows reach the disk some rows later.
                    if (result.error.kind == ErrorKind::TooBigForSheet ||
                        result.error.kind == ErrorKind::NotText)
                        result.error.line = part.table->sourceLine(i);
                    return;
                }
            }
            // An empty field leaves its cell empty: only what the sheet holds counts.
            result.cellsWritten += cells;
            result.rowsWritten += cells > 0 ? 1 : 0;
            report.progress(++linesWritten, lineCount);
        }
        // A block ends with its sheet.
        if (!sendBlock())
            return;
    }

    if (report.cancelRequested()) {
        stop(true);
        return;
    }
    if (run.save().isError()) {
        stop(false);
        return;
    }
    if (Error error = run.finish(); error.isError()) {
        result.error = error;
        return;
    }
    for (const SheetPart& part : parts)
        result.sheetNames << part.name;
    report.converted();
}

// One source's table, with the hint it gives.
void convertTable(Result<LineTable> lines, const TextFormat& format, ConversionObserver& report,
                  ConversionResult& result) {
    if (!lines.ok()) {
        result.error = lines.error();
        return;
    }
    result.hint = formatHint(lines.value(), format);
    std::vector<LineTable> tables;
    tables.push_back(lines.take());
    convertTables(tables, QStringList(), format.values, report, result);
}

// An earlier output is only reported: it is replaced by a successful save,
// never deleted beforehand, so a failed conversion cannot lose it.
void reportOutputExists(const ConversionResult& result, ConversionObserver& report) {
    report.outputChecked(QFileInfo::exists(result.outputPath));
}

// Why `sourcePath` cannot be converted into `outputPath`, found before
// anything is read.
Error sourceProblem(const QString& sourcePath, const QString& outputPath) {
    if (sourcePath.isEmpty())
        return Error(ErrorKind::SourceUnreadable, Messages::tr("no file was chosen"));
    QString why;
    const Sameness same = sameFile(sourcePath, outputPath, &why);
    if (same == Sameness::Same)
        return Error(ErrorKind::InvalidArgument,
                     Messages::tr("the output would overwrite the source file"));
    if (const QString problem = fileNameProblem(sourcePath); !problem.isEmpty())
        return Error(ErrorKind::SourceUnreadable, problem);
    if (Error unreachable = sourceUnreachable(sourcePath); unreachable.isError())
        return unreachable;
    // A source that can be read, and an output nobody can tell from it.
    if (same == Sameness::Unknown)
        return Error(ErrorKind::InvalidArgument,
                     Messages::tr("cannot tell whether the output \"%1\" is the source file "
                                  "(%2); nothing was written")
                         .arg(QDir::toNativeSeparators(outputPath), why));
    return Error();
}

void convertFilesInto(const QStringList& sourcePaths, const TextFormat& format,
                      ConversionObserver& report, ConversionResult& result) {
    const QString& outputPath = result.outputPath;
    if (outputPath.isEmpty()) {
        result.error = Error(ErrorKind::InvalidArgument,
                             Messages::tr("several files in one workbook need its path"));
        return;
    }
    for (const QString& source : sourcePaths) {
        if (Error problem = sourceProblem(source, outputPath); problem.isError()) {
            result.sourcePath = source;
            result.error = problem;
            return;
        }
    }
    reportOutputExists(result, report);
    // Every source is read and checked before the server starts: one that
    // cannot be converted leaves no workbook, not one without its sheet.
    std::vector<LineTable> tables;
    QStringList names;
    for (const QString& source : sourcePaths) {
        // Named while it is read: memory may run out on its way.
        result.sourcePath = source;
        Result<LineTable> lines = readTextLines(source, format);
        if (!lines.ok()) {
            result.error = lines.error();
            return;
        }
        result.hints.push_back(formatHint(lines.value(), format));
        names << QFileInfo(source).completeBaseName();
        tables.push_back(lines.take());
    }
    // A failure from here on is the workbook's.
    result.sourcePath.clear();
    convertTables(tables, names, format.values, report, result);
}

// The prologue of every entry point: runs `convert` on a result that names
// `sourcePath` and `outputPath`, reporting to `observer` or to no one.
// Running out of memory anywhere in reading, checking or writing ends it
// with an error like any other (the server has let go of its working files
// by then, and the text's memory is free again), worded by whether the text
// of `textBytes` (-1: not known) is what did not fit.
template <typename Convert>
ConversionResult guarded(const QString& sourcePath, const QString& outputPath, qint64 textBytes,
                         ConversionObserver* observer, Convert convert) {
    ConversionObserver& report = observer ? *observer : quietObserver();
    ConversionResult result;
    result.sourcePath = sourcePath;
    result.outputPath = outputPath;
    try {
        convert(result, report);
    } catch (const std::bad_alloc&) {
        result.error = Error(ErrorKind::OutOfMemory, QString());
        result.sheetNames.clear();
    }
    if (result.error.kind == ErrorKind::OutOfMemory)
        result.error = outOfMemoryError(textBytes);
    if (result.error.likelyEncoding)
        result.hint = encodingHint(*result.error.likelyEncoding);
    return result;
}

// The bytes of the files, or -1 when one of them gives no size.
qint64 sizeOfFiles(const QStringList& paths) {
    qint64 total = 0;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.isFile())
            return -1;
        total += info.size();
    }
    return total;
}

}  // namespace

ConversionResult outOfMemoryResult(const QString& sourcePath, const QString& outputPath) {
    ConversionResult result;
    result.sourcePath = sourcePath;
    result.outputPath = outputPath;
    result.error = outOfMemoryError(sizeOfFiles({sourcePath}));
    return result;
}

ConversionResult convertFile(const QString& sourcePath, const QString& outputPath,
                             ConversionObserver* observer, const TextFormat& format) {
    return guarded(sourcePath, outputPath.isEmpty() ? outputPathFor(sourcePath) : outputPath,
                   sizeOfFiles({sourcePath}), observer,
                   [&](ConversionResult& result, ConversionObserver& report) {
                       if (Error problem = sourceProblem(sourcePath, result.outputPath);
                           problem.isError()) {
                           result.error = problem;
                           return;
                       }
                       reportOutputExists(result, report);
                       // The source is read and checked before the server starts, so a
                       // file that cannot be converted costs nothing and leaves nothing
                       // behind.
                       convertTable(readTextLines(sourcePath, format), format, report, result);
                   });
}

ConversionResult convertFiles(const QStringList& sourcePaths, const QString& outputPath,
                              ConversionObserver* observer, const TextFormat& format) {
    return guarded(QString(), outputPath, sizeOfFiles(sourcePaths), observer,
                   [&](ConversionResult& result, ConversionObserver& report) {
                       convertFilesInto(sourcePaths, format, report, result);
                   });
}

ConversionResult convertText(QIODevice& source, const QString& outputPath,
                             ConversionObserver* observer, const TextFormat& format) {
    const qint64 textBytes = source.isSequential() ? -1 : source.size();
    return guarded(QString(), outputPath, textBytes, observer,
                   [&](ConversionResult& result, ConversionObserver& report) {
                       if (outputPath.isEmpty()) {
                           result.error =
                               Error(ErrorKind::InvalidArgument,
                                     Messages::tr("text without a file needs an output path"));
                           return;
                       }
                       reportOutputExists(result, report);
                       convertTable(readTextLines(source, format), format, report, result);
                   });
}

ConversionResult convertText(QByteArray text, const QString& outputPath,
                             ConversionObserver* observer, const TextFormat& format) {
    QBuffer source(&text);
    source.open(QIODevice::ReadOnly);
    return convertText(source, outputPath, observer, format);
}

}  // namespace harvelo
