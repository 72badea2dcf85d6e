#include "conversion.h"

#include "statustexts.h"
#include "texttable.h"

#include "automation/automationobject.h"
#include "xlsx/filesystem.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

#include <memory>
#include <vector>

using automation::AutomationObject;

namespace harvelo {

namespace {

ConversionObserver& quietObserver() {
    static ConversionObserver observer;
    return observer;
}

bool sameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    if (fa.absoluteFilePath() == fb.absoluteFilePath())
        return true;
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

// Length of UTF-8 text in UTF-16 code units, the unit of the cell limit.
qint64 utf16Length(const char* s, qint64 n) {
    qint64 units = 0;
    for (qint64 i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Checks the whole table against the worksheet's limits before the server is
// started, so that a file that cannot fit is refused with its line number
// instead of being cut short.
Error checkFits(const LineTable& table) {
    for (int i = 0; i < table.count(); ++i) {
        const char* p = table.lineData(i);
        const qint64 size = table.lineSize(i);
        // A line this short can hold neither too many fields nor a field too long.
        static_assert(kMaxColumns <= kMaxCellLength);
        if (size < kMaxColumns)
            continue;
        int fields = 0;
        for (qint64 start = 0; start <= size; ++fields) {
            const void* separator =
                std::memchr(p + start, table.fieldSeparator(), size_t(size - start));
            const qint64 end = separator ? static_cast<const char*>(separator) - p : size;
            if (end - start > kMaxCellLength &&
                utf16Length(p + start, end - start) > kMaxCellLength)
                return Error(ErrorKind::TooLarge,
                             QStringLiteral("field %1 has more than %2 characters, the most a "
                                            "cell holds")
                                 .arg(fields + 1)
                                 .arg(kMaxCellLength),
                             table.sourceLine(i));
            start = end + 1;
        }
        if (fields > kMaxColumns)
            return Error(ErrorKind::TooLarge,
                         QStringLiteral("the line has %1 fields; a worksheet has %2 columns "
                                        "(A to XFD)")
                             .arg(fields)
                             .arg(kMaxColumns),
                         table.sourceLine(i));
    }
    return Error();
}

// One run of the automation requests. Every failure is turned into an Error
// naming the request; the handles are released when the run ends.
class SpreadsheetRun {
public:
    SpreadsheetRun(const QString& progId, const automation::ServerOptions& options)
        : app_(new AutomationObject(progId, options)) {}
    ~SpreadsheetRun() { finish(); }

    Error open() {
        if (!app_->dynamicCall("SetVisible(bool)", false).isValid())
            return fail(*app_);
        AutomationObject* books = app_->querySubObject("Workbooks");
        if (!books)
            return fail(*app_);
        if (!books->dynamicCall("Add").isValid())
            return fail(*books);
        workbook_ = app_->querySubObject("ActiveWorkBook");
        if (!workbook_)
            return fail(*app_);
        AutomationObject* sheets = workbook_->querySubObject("Worksheets");
        if (!sheets)
            return fail(*workbook_);
        worksheet_ = sheets->querySubObject("Item(int)", 1);
        if (!worksheet_)
            return fail(*sheets);
        return Error();
    }

    // Writes one field into the cell named by `reference`, through a range
    // object that lives only for this write.
    bool writeCell(const QString& reference, const QString& text) {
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

    Error save(const QString& path) {
        if (!workbook_->dynamicCall("SaveAs(const QString&)", QDir::toNativeSeparators(path))
                 .isValid()) {
            error_ = Error(ErrorKind::SaveFailed, workbook_->lastError());
            return error_;
        }
        return Error();
    }

    // Closes the workbook without saving again and asks the server to quit;
    // reports the first failure unless an earlier one is already known.
    Error finish() {
        if (!app_)
            return error_;
        if (workbook_ && !workbook_->dynamicCall("Close(Boolean)", false).isValid())
            fail(*workbook_);
        if (!app_->isNull() && !app_->dynamicCall("Quit(void)").isValid())
            fail(*app_);
        app_.reset();  // releases every handle obtained from it
        workbook_ = worksheet_ = nullptr;
        return error_;
    }

private:
    Error fail(const AutomationObject& object) {
        if (!error_.isError())
            error_ = Error(ErrorKind::SpreadsheetFailed, object.lastError());
        return error_;
    }

    std::unique_ptr<AutomationObject> app_;
    AutomationObject* workbook_ = nullptr;
    AutomationObject* worksheet_ = nullptr;
    Error error_;
};

Error cancelled() {
    return Error(ErrorKind::Cancelled, QStringLiteral("the conversion was stopped"));
}

}  // namespace

namespace {

// Everything after the source has been read: the limits, the automation
// requests and the save.
void convertTable(Result<LineTable> lines, const TextFormat& format, ConversionObserver& report,
                  ConversionResult& result) {
    if (!lines.ok()) {
        result.error = lines.error();
        return;
    }
    const LineTable& table = lines.value();
    result.hint = formatHint(table, format);
    if (Error tooLarge = checkFits(table); tooLarge.isError()) {
        result.error = tooLarge;
        return;
    }
    if (report.cancelRequested()) {
        result.error = cancelled();
        return;
    }

    // The server keeps its working files beside the workbook it will write.
    automation::ServerOptions serverOptions;
    serverOptions.workingFolder = QFileInfo(result.outputPath).absolutePath();
    SpreadsheetRun run(spreadsheetProgId(), serverOptions);
    if (Error error = run.open(); error.isError()) {
        result.error = run.finish();
        return;
    }

    // Both the fields and the cell references live in buffers reused from row
    // to row: the server lets go of them after each cell, so no cell costs an
    // allocation here.
    std::vector<QString> fields;
    std::vector<QString> references;  // "AB" followed by the current row
    std::vector<int> letterCounts;
    for (int i = 0; i < table.count(); ++i) {
        if (report.cancelRequested()) {
            run.finish();
            result.error = cancelled();
            return;
        }
        const QString rowText = QString::number(kFirstRow + i);
        const int fieldCount = table.fields(i, fields);
        report.fieldCount(fieldCount);
        while (references.size() < size_t(fieldCount)) {
            references.push_back(columnName(int(references.size())));
            letterCounts.push_back(references.back().size());
        }
        for (int f = 0; f < fieldCount; ++f) {
            QString& reference = references[size_t(f)];
            reference.truncate(letterCounts[size_t(f)]);
            reference += rowText;
            if (!run.writeCell(reference, fields[size_t(f)])) {
                result.error = run.finish();
                result.error.line = table.sourceLine(i);
                return;
            }
        }
        result.cellsWritten += fieldCount;
        result.rowsWritten = i + 1;
        report.progress(i + 1, table.count());
    }

    if (report.cancelRequested()) {
        run.finish();
        result.error = cancelled();
        return;
    }
    if (run.save(result.outputPath).isError()) {
        result.error = run.finish();
        return;
    }
    if (Error error = run.finish(); error.isError()) {
        result.error = error;
        return;
    }
    report.status(status::convertOk());
}

// An earlier output is only reported: it is replaced by a successful save,
// never deleted beforehand, so a failed conversion cannot lose it.
void reportOutputExists(const ConversionResult& result, ConversionObserver& report) {
    report.status(QFileInfo::exists(result.outputPath) ? status::outputExists()
                                                       : status::outputAbsent());
}

}  // namespace

ConversionResult convertFile(const QString& sourcePath, const QString& outputPath,
                             ConversionObserver* observer, const TextFormat& format) {
    ConversionObserver& report = observer ? *observer : quietObserver();
    ConversionResult result;
    result.sourcePath = sourcePath;
    result.outputPath = outputPath.isEmpty() ? outputPathFor(sourcePath) : outputPath;
    if (sourcePath.isEmpty()) {
        result.error = Error(ErrorKind::CannotRead, QStringLiteral("no file was chosen"));
        return result;
    }
    if (sameFile(sourcePath, result.outputPath)) {
        result.error = Error(ErrorKind::InvalidArgument,
                             QStringLiteral("the output would overwrite the source file"));
        return result;
    }
    if (const QString problem = xlsx::fileNameProblem(sourcePath); !problem.isEmpty()) {
        result.error = Error(ErrorKind::CannotRead, problem);
        return result;
    }
    // In our words: the system's differ from one system to the next.
    if (!QFileInfo::exists(sourcePath)) {
        result.error =
            Error(ErrorKind::CannotRead, QStringLiteral("cannot open the file: it does not exist"));
        return result;
    }
    reportOutputExists(result, report);
    // The source is read and checked before the server starts, so a file that
    // cannot be converted costs nothing and leaves nothing behind.
    convertTable(readTextLines(sourcePath, format), format, report, result);
    return result;
}

ConversionResult convertText(QByteArray text, const QString& outputPath,
                             ConversionObserver* observer, const TextFormat& format) {
    ConversionObserver& report = observer ? *observer : quietObserver();
    ConversionResult result;
    result.outputPath = outputPath;
    if (outputPath.isEmpty()) {
        result.error = Error(ErrorKind::InvalidArgument,
                             QStringLiteral("text without a file needs an output path"));
        return result;
    }
    reportOutputExists(result, report);
    convertTable(parseTextLines(std::move(text), format), format, report, result);
    return result;
}

}  // namespace harvelo
