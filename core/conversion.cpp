#include "conversion.h"

#include "fileidentity.h"
#include "sourcefile.h"
#include "textreader.h"

#include "automation/automationobject.h"
#include "common/filenames.h"
#include "common/messages.h"
#include "common/sheetnames.h"
#include "common/standardoutput.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

using automation::AutomationObject;

namespace harvelo {

namespace {

ConversionObserver& quietObserver() {
    static ConversionObserver observer;
    return observer;
}

// The steps of a run, named in a failure's detail (what -v prints) in words
// a person reads; the requests themselves are only in its trace.
enum class Step {
    Starting,
    CreatingWorkbook,
    AddingSheet,
    NamingSheet,
    WritingCells,
    Saving,
    Closing,
    Quitting
};

QString stepWords(Step step) {
    switch (step) {
        case Step::Starting:
            return Messages::tr("starting the spreadsheet program");
        case Step::CreatingWorkbook:
            return Messages::tr("creating the workbook");
        case Step::AddingSheet:
            return Messages::tr("adding a sheet");
        case Step::NamingSheet:
            return Messages::tr("naming a sheet");
        case Step::WritingCells:
            return Messages::tr("writing the cells");
        case Step::Saving:
            return Messages::tr("saving the workbook");
        case Step::Closing:
            return Messages::tr("closing the workbook");
        case Step::Quitting:
            return Messages::tr("closing the spreadsheet program");
    }
    return QString();
}

// One run of the automation requests. Every failure is turned into an Error
// of its kind, worded for a person, with the step in its detail and the
// request only in its trace; the handles are released when the run ends.
class SpreadsheetRun {
public:
    SpreadsheetRun(const QString& progId, const automation::ServerOptions& options,
                   const QString& outputPath)
        : app_(new AutomationObject(progId, options)), outputPath_(outputPath) {}
    // Also on the way out of running out of memory, where a second failure
    // must not end the process.
    ~SpreadsheetRun() {
        try {
            finish();
        } catch (const std::bad_alloc&) {
        }
    }

    Error open() {
        step_ = Step::Starting;
        if (!app_->dynamicCall("SetVisible(bool)", false).isValid()) {
            // A program that started but knows not even this is another kind
            // of program registered under the name given (--server).
            if (app_->lastFailure() == ErrorKind::NoSuchMember) {
                error_ = Error(ErrorKind::NotASpreadsheet,
                               Messages::tr("\"%1\" is not a spreadsheet program (%2); nothing "
                                            "was written")
                                   .arg(app_->typeName(), app_->lastReason()));
                error_.detail = stepWords(step_);
                error_.trace = app_->lastError();
                return error_;
            }
            return fail(*app_);
        }
        step_ = Step::CreatingWorkbook;
        AutomationObject* books = app_->querySubObject("Workbooks");
        if (!books)
            return fail(*app_);
        if (!books->dynamicCall("Add").isValid())
            return fail(*books);
        workbook_ = app_->querySubObject("ActiveWorkBook");
        if (!workbook_)
            return fail(*app_);
        sheets_ = workbook_->querySubObject("Worksheets");
        if (!sheets_)
            return fail(*workbook_);
        worksheet_ = sheets_->querySubObject("Item(int)", 1);
        if (!worksheet_)
            return fail(*sheets_);
        return Error();
    }

    // Makes sheet `index` (0-based) the one the cells go to, named `name`:
    // the first is there from the start, each later one is added after it. A
    // sheet that has its name already is not renamed.
    bool startSheet(int index, const QString& name) {
        step_ = Step::AddingSheet;
        if (index > 0) {
            worksheet_ = sheets_->querySubObject("Add");
            if (!worksheet_) {
                fail(*sheets_);
                return false;
            }
        }
        if (name == QStringLiteral("Sheet%1").arg(index + 1))
            return true;
        step_ = Step::NamingSheet;
        if (!worksheet_->dynamicCall("SetName(const QString&)", name).isValid()) {
            fail(*worksheet_);
            return false;
        }
        return true;
    }

    // Writes one field into the cell named by `reference`, through a range
    // object that lives only for this write.
    bool writeCell(const QVariant& reference, const QVariant& text) {
        step_ = Step::WritingCells;
        std::unique_ptr<AutomationObject> range(
            worksheet_->querySubObject("Range(QVariant,QVariant)", reference));
        if (!range) {
            fail(*worksheet_);
            return false;
        }
        if (!range->dynamicCall("SetValue(const QVariant&)", text).isValid()) {
            fail(*range);
            return false;
        }
        return true;
    }

    Error save() {
        step_ = Step::Saving;
        if (!workbook_->dynamicCall("SaveAs(const QString&)", QDir::toNativeSeparators(outputPath_))
                 .isValid()) {
            // The request itself is right, so a refusal without a kind is the
            // save's failure, not an internal one.
            const ErrorKind code = workbook_->lastFailure() == ErrorKind::Internal
                                       ? ErrorKind::CannotWrite
                                       : workbook_->lastFailure();
            error_ = spreadsheetError(code, workbook_->lastReason(), outputPath_, stepWords(step_));
            error_.trace = workbook_->lastError();
            return error_;
        }
        return Error();
    }

    // Closes the workbook without saving again and asks the server to quit;
    // reports the first failure unless an earlier one is already known.
    Error finish() {
        if (!app_)
            return error_;
        step_ = Step::Closing;
        if (workbook_ && !workbook_->dynamicCall("Close(Boolean)", false).isValid())
            fail(*workbook_);
        step_ = Step::Quitting;
        if (!app_->isNull() && !app_->dynamicCall("Quit(void)").isValid())
            fail(*app_);
        app_.reset();  // releases every handle obtained from it
        workbook_ = sheets_ = worksheet_ = nullptr;
        return error_;
    }

private:
    Error errorOf(const AutomationObject& object) const {
        Error error = spreadsheetError(object.lastFailure(), object.lastReason(), outputPath_,
                                       stepWords(step_));
        error.trace = object.lastError();
        return error;
    }

    Error fail(const AutomationObject& object) {
        if (!error_.isError())
            error_ = errorOf(object);
        return error_;
    }

    std::unique_ptr<AutomationObject> app_;
    QString outputPath_;
    AutomationObject* workbook_ = nullptr;
    AutomationObject* sheets_ = nullptr;
    AutomationObject* worksheet_ = nullptr;
    Step step_ = Step::Starting;
    Error error_;
};

Error cancelled() {
    return Error(ErrorKind::Cancelled, Messages::tr("the conversion was stopped"));
}

// The records of one sheet: `count` records of `table` from `first` on.
struct SheetPart {
    const LineTable* table;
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
            const QString name = names.isEmpty() ? QStringLiteral("Sheet%1").arg(parts.size() + 1)
                                                 : uniqueSheetName(names[int(t)], taken);
            taken << name;
            parts.push_back({&table, first, count, name});
            first += count;
        } while (first < table.count());
    }
    return parts;
}

// Makes `reference`, a value holding a column's letters followed by a row
// number, name the row `rowText`; the digits are written in place while
// their count stays.
void setRowDigits(QVariant& reference, int letters, const QString& rowText) {
    QString& text = *static_cast<QString*>(reference.data());
    if (text.size() != letters + rowText.size()) {
        text.truncate(letters);
        text += rowText;
        return;
    }
    std::copy(rowText.constBegin(), rowText.constEnd(), text.data() + letters);
}

// Everything after the sources have been read: the automation requests, sheet
// after sheet, and the save. `names` names the sheets of several tables.
void convertTables(const std::vector<LineTable>& tables, const QStringList& names,
                   ConversionObserver& report, ConversionResult& result) {
    if (report.cancelRequested()) {
        result.error = cancelled();
        return;
    }

    // The server keeps its working files beside the workbook it will write.
    automation::ServerOptions serverOptions;
    // Standard output has no folder: its working files go to the temp folder.
    if (result.outputPath != standardOutputPath())
        serverOptions.workingFolder = QFileInfo(result.outputPath).absolutePath();
    SpreadsheetRun run(spreadsheetProgId(), serverOptions, result.outputPath);
    if (Error error = run.open(); error.isError()) {
        result.error = run.finish();
        return;
    }

    const std::vector<SheetPart> parts = sheetParts(tables, names);
    int lineCount = 0;
    for (const LineTable& table : tables)
        lineCount += table.count();
    int linesWritten = 0;
    // Both the fields and the cell references are values reused from row to
    // row: the server lets go of them after each cell, so no cell costs an
    // allocation or a new value here.
    std::vector<QVariant> fields;
    std::vector<QVariant> references;  // "AB" followed by the current row
    std::vector<int> letterCounts;
    for (size_t p = 0; p < parts.size(); ++p) {
        const SheetPart& part = parts[p];
        if (!run.startSheet(int(p), part.name)) {
            result.error = run.finish();
            return;
        }
        for (int k = 0; k < part.count; ++k) {
            if (report.cancelRequested()) {
                run.finish();
                result.error = cancelled();
                return;
            }
            const int i = part.first + k;
            const QString rowText = QString::number(kFirstRow + k);
            const int fieldCount = part.table->fields(i, fields);
            report.fieldCount(fieldCount);
            while (references.size() < size_t(fieldCount)) {
                const QString letters = columnName(int(references.size()));
                references.emplace_back(letters);
                letterCounts.push_back(letters.size());
            }
            int cells = 0;
            for (int f = 0; f < fieldCount; ++f) {
                const QVariant& field = fields[size_t(f)];
                cells += static_cast<const QString*>(field.constData())->isEmpty() ? 0 : 1;
                QVariant& reference = references[size_t(f)];
                setRowDigits(reference, letterCounts[size_t(f)], rowText);
                if (!run.writeCell(reference, field)) {
                    result.error = run.finish();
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
    }

    if (report.cancelRequested()) {
        run.finish();
        result.error = cancelled();
        return;
    }
    if (run.save().isError()) {
        result.error = run.finish();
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
    convertTables(tables, QStringList(), report, result);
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
    if (sameFile(sourcePath, outputPath))
        return Error(ErrorKind::InvalidArgument,
                     Messages::tr("the output would overwrite the source file"));
    if (const QString problem = fileNameProblem(sourcePath); !problem.isEmpty())
        return Error(ErrorKind::SourceUnreadable, problem);
    return sourceUnreachable(sourcePath);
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
    convertTables(tables, names, report, result);
}

// Runs `convert` on a result that names `sourcePath` and `outputPath`:
// running out of memory anywhere in reading, checking or writing ends it
// with an error like any other (the server has let go of its working files
// by then, and the text's memory is free again).
template <typename Convert>
ConversionResult guarded(const QString& sourcePath, const QString& outputPath, Convert convert) {
    ConversionResult result;
    result.sourcePath = sourcePath;
    result.outputPath = outputPath;
    try {
        convert(result);
    } catch (const std::bad_alloc&) {
        result.error = outOfMemoryError();
        result.sheetNames.clear();
    }
    return result;
}

}  // namespace

ConversionResult convertFile(const QString& sourcePath, const QString& outputPath,
                             ConversionObserver* observer, const TextFormat& format) {
    ConversionObserver& report = observer ? *observer : quietObserver();
    return guarded(sourcePath, outputPath.isEmpty() ? outputPathFor(sourcePath) : outputPath,
                   [&](ConversionResult& result) {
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
    ConversionObserver& report = observer ? *observer : quietObserver();
    return guarded(QString(), outputPath, [&](ConversionResult& result) {
        convertFilesInto(sourcePaths, format, report, result);
    });
}

ConversionResult convertText(QIODevice& source, const QString& outputPath,
                             ConversionObserver* observer, const TextFormat& format) {
    ConversionObserver& report = observer ? *observer : quietObserver();
    return guarded(QString(), outputPath, [&](ConversionResult& result) {
        if (outputPath.isEmpty()) {
            result.error = Error(ErrorKind::InvalidArgument,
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
