/*
 * Builds one workbook in a spreadsheet program by automation requests, saves it and shuts the
 * program down. open() must succeed first, since it sets the handles that the writing and saving
 * calls use unchecked. Then startSheet() chooses the sheet, startRow() and writeCell(), or
 * writeBlock() alone, fill it, save() stores it and finish() ends the run. step_ is set before the
 * requests it describes, so a failure can say what was being done, and error_ carries that failure
 * to finish().
 */
#include "core/spreadsheetrun.h"

#include "common/messages.h"
#include "common/sheetnames.h"
#include "common/varianttext.h"

#include <QDir>

#include <new>

namespace harvelo {

using automation::AutomationObject;

QString SpreadsheetRun::stepWords(Step step) {
    // No default case, so that a compiler can warn about a Step added without its words.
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

SpreadsheetRun::SpreadsheetRun(const QString& progId, const automation::ServerOptions& options,
                               const QString& outputPath)
    : app_(new AutomationObject(progId, options)),
      outputPath_(outputPath),
      takesBlocks_(automation::ServerRegistry::cellTransfer(progId) ==
                   automation::CellTransfer::Blocks) {}

SpreadsheetRun::~SpreadsheetRun() {
    try {
        // After an earlier finish() app_ is null and this does nothing more; it closes the program
        // for a run left early.
        finish();
    } catch (const std::bad_alloc&) {
    }
}

Error SpreadsheetRun::fail(const AutomationObject& object) {
    if (!error_.isError()) {
        error_ = spreadsheetError(object.lastFailure(), object.lastReason(), outputPath_,
                                  stepWords(step_));
        error_.trace = object.lastError();
    }
    return error_;
}

Error SpreadsheetRun::open() {
    step_ = Step::Starting;
    if (!app_->call("SetVisible(bool)", false)) {
        // A program that started but knows not even this is another kind
        // of program registered under the name given (--server).
        if (app_->lastFailure() == ErrorKind::NoSuchMember) {
            // Set directly, as the message names the program's type. fail() leaves an error
            // already set alone, so a later failure in finish() does not replace it.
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
    // A null handle has no failure to ask for: the reason is read from the object that was asked.
    // The same holds for the handles below.
    if (!books)
        return fail(*app_);
    if (!books->call("Add"))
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

bool SpreadsheetRun::startSheet(int index, const QString& name) {
    step_ = Step::AddingSheet;
    if (index > 0) {
        // On failure worksheet_ is null, and writeRange() would go through it: after false, no
        // cell may be written.
        worksheet_ = sheets_->querySubObject("Add");
        if (!worksheet_) {
            fail(*sheets_);
            return false;
        }
    }
    // Default names count from 1 and `index` from 0, so sheet 0 is compared with
    // defaultSheetName(1).
    if (name == defaultSheetName(index + 1))
        return true;
    step_ = Step::NamingSheet;
    if (!worksheet_->call("SetName(const QString&)", name)) {
        fail(*worksheet_);
        return false;
    }
    return true;
}

void SpreadsheetRun::startRow(int row, int columns) {
    cellNames_.setRow(row, columns);
    // Grows only, to keep the values for reuse: a row of 3 columns after one of 10 leaves 10
    // entries.
    if (references_.size() < size_t(columns))
        references_.resize(size_t(columns));
}

// Inlined into writeCell(): the path of every cell.
template <class Text>
Q_ALWAYS_INLINE bool SpreadsheetRun::writeRange(Text& rangeMember, Text& valueMember,
                                                const QVariant& reference, const QVariant& value) {
    // The range object lives only for this write: its handle, kept for the
    // next one, lets go of it at the end.
    bool written = worksheet_->querySubObject(range_, rangeMember, reference);
    // The worksheet holds the reason when the range was refused, the range when its value was.
    if (!written)
        fail(*worksheet_);
    else if (!(written = range_.call(valueMember, value)))
        fail(range_);
    // Must follow fail(), which reads the failure out of range_.
    range_.release();
    return written;
}

bool SpreadsheetRun::writeCell(int column, const QVariant& text) {
    step_ = Step::WritingCells;
    // Checked in debug builds only: startRow() must have been called with more than `column`
    // columns.
    Q_ASSERT(size_t(column) < references_.size());
    QVariant& reference = references_[size_t(column)];
    cellNames_.setName(rewritableText(reference), column);
    return writeRange(rangeOfCell_, valueOfCell_, reference, text);
}

bool SpreadsheetRun::writeBlock(int row, const automation::ValueArray& block) {
    step_ = Step::WritingCells;
    // Both corners are part of the range, hence the - 1: 3 rows of 2 columns from row 4 give
    // A5:B7. The block needs at least one row and one column.
    const QString reference =
        cellName(row, 0) + QLatin1Char(':') + cellName(row + block.rows - 1, block.columns - 1);
    const char* rangeText = kRangeRequest;
    const char* valueText = kValueRequest;
    return writeRange(rangeText, valueText, reference, QVariant::fromValue(block));
}

Error SpreadsheetRun::save() {
    step_ = Step::Saving;
    // The program gets backslashes on Windows, while error texts use outputPath_ as it was given.
    if (!workbook_->call("SaveAs(const QString&)", QDir::toNativeSeparators(outputPath_))) {
        // The request itself is right, so a refusal without a kind is the
        // save's failure, not an internal one.
        const ErrorKind code = workbook_->lastFailure() == ErrorKind::Internal
                                   ? ErrorKind::CannotWrite
                                   : workbook_->lastFailure();
        error_ = spreadsheetError(code, workbook_->lastReason(), outputPath_, stepWords(step_));
        error_.trace = workbook_->lastError();
        return error_;
    }
    // From here on, finish() no longer counts a stopped server as a failure.
    saved_ = true;
    return Error();
}

Error SpreadsheetRun::finish() {
    if (!app_)
        return error_;
    // A program that ended once the workbook was saved has lost nothing (it
    // was closed mid-way, or died while closing): the workbook is complete.
    const auto closingFailed = [this](const AutomationObject& object) {
        // Both conditions are needed: a server that stops before the save has lost the workbook,
        // and another kind of failure is reported even after it.
        if (!(saved_ && object.lastFailure() == ErrorKind::ServerStopped))
            fail(object);
    };
    step_ = Step::Closing;
    // workbook_ is null when open() failed before reaching it. A failed Close does not end the
    // shutdown: Quit is still asked.
    if (workbook_ && !workbook_->call("Close(Boolean)", false))
        closingFailed(*workbook_);
    step_ = Step::Quitting;
    if (!app_->isNull() && !app_->call("Quit(void)"))
        closingFailed(*app_);
    app_.reset();  // releases every handle obtained from it
    // These pointed to objects that went with app_ and would dangle.
    workbook_ = sheets_ = worksheet_ = nullptr;
    return error_;
}

}  // namespace harvelo
