/*
 * Holds a workbook's life as a state machine and streams its cells to a writer one row at a time.
 * A cell lands in the pending row; starting a later row, adding a sheet or the first save flushes
 * that row to the writer. Requests check the state before they touch the writer, because failing,
 * closing and releasing all destroy it. Errors split in two: a refused value or order leaves the
 * workbook usable, while a failed row write or a broken writer ends it for good.
 */
#include "spreadsheet/workbookdocument.h"

#include "common/sheetnames.h"
#include "common/typedvalue.h"
#include "spreadsheet/cellvalue.h"
#include "spreadsheet/members.h"
#include "xlsx/workbookwriter.h"

#include <cmath>

namespace harvelo::spreadsheet {

std::shared_ptr<WorkbookDocument> WorkbookDocument::create(const QString& workingFolder,
                                                           Status* status) {
    xlsx::WriterOptions options;
    options.scratchFolder = workingFolder;
    std::unique_ptr<xlsx::WorkbookWriter> writer = xlsx::WorkbookWriter::create(options, status);
    if (!writer)
        return nullptr;
    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<WorkbookDocument> document(new WorkbookDocument);
    document->writer_ = std::move(writer);
    return document;
}

// Defined here because the header only forward-declares the writer, and unique_ptr needs the
// complete type to delete it.
WorkbookDocument::~WorkbookDocument() = default;

// Failed and Written both count as ok here; a failed workbook reports its error through
// writeRefusal() instead.
Status WorkbookDocument::refusal() const {
    switch (state_) {
        case State::Closed:
            return Status::failure(QStringLiteral("the workbook was closed"));
        case State::Released:
            return Status::failure(failure_);
        default:
            return Status();
    }
}

// Gives a failure for every state but Open, so a caller that has found the state not to be Open
// can return the result directly. The default branch is reached only for Closed and Released,
// where refusal() is never ok.
Status WorkbookDocument::writeRefusal() const {
    switch (state_) {
        case State::Open:
            return Status();
        case State::Written:
            return Status::failure(
                QStringLiteral("the workbook was already saved; its cells can no longer change"));
        case State::Failed:
            return Status::failure(brokenBy_, failure_);
        default:
            return refusal();
    }
}

// The caller gets the original error back, while later requests get the longer message built here,
// under the same error code.
Status WorkbookDocument::fail(const Status& why) {
    state_ = State::Failed;
    brokenBy_ = why.code();
    failure_ = QStringLiteral(
                   "the workbook is unusable after an earlier error (%1); close it "
                   "and add a new one")
                   .arg(why.message());
    // From here sheetCount() is 0, so code that needs the writer must test the state first.
    writer_.reset();
    return why;
}

// Takes a 0-based index but speaks in 1-based numbers: index 3 in a workbook of two sheets reports
// that there is no sheet 4.
Status WorkbookDocument::sheetRefusal(int sheet) const {
    if (sheet >= 0 && sheet < sheetCount())
        return Status();
    return Status::failure(QStringLiteral("there is no sheet %1: sheets count from 1 and the "
                                          "workbook has %2")
                               .arg(sheet + 1)
                               .arg(sheetCount()));
}

int WorkbookDocument::sheetCount() const {
    return writer_ ? int(writer_->sheetNames().size()) : 0;
}

QString WorkbookDocument::sheetName(int sheet) const {
    return sheetRefusal(sheet).ok() ? writer_->sheetNames()[sheet] : QString();
}

Status WorkbookDocument::addSheet() {
    if (state_ != State::Open)
        return writeRefusal();
    Status status = flushRow();
    if (!status.ok())
        return status;
    // Row -1 lies before every real row, so the new sheet can start at any row from 0, whatever
    // row the previous sheet had reached.
    row_.reset(-1);
    // With sheets "Sheet1" and "sheet3" the count gives n = 3; that name is taken when case is
    // ignored, so the new sheet becomes "Sheet4".
    int n = sheetCount() + 1;
    while (writer_->sheetNames().contains(harvelo::defaultSheetName(n), Qt::CaseInsensitive))
        ++n;
    status = writer_->addSheet(harvelo::defaultSheetName(n));
    if (status.ok())
        cellSheet_ = sheetCount() - 1;
    // A sheet the writer merely refused leaves the workbook open; only a broken writer makes the
    // error permanent.
    return status.ok() || !writer_->isBroken() ? status : fail(status);
}

Status WorkbookDocument::renameSheet(int sheet, const QString& name) {
    // Written passes this test so that a wrong sheet number is reported as such even after a save.
    // The other states have no writer, and the sheet check would blame the number instead of the
    // real cause.
    if (state_ != State::Open && state_ != State::Written)
        return writeRefusal();
    if (Status refused = sheetRefusal(sheet); !refused.ok())
        return refused;
    if (state_ == State::Written)
        return Status::failure(
            QStringLiteral("the workbook was already saved; its sheets can no longer change"));
    return writer_->renameSheet(sheet, name);
}

Status WorkbookDocument::lastSheetRefusal(int sheet) const {
    if (Status refused = sheetRefusal(sheet); !refused.ok())
        return refused;
    if (sheet == sheetCount() - 1)
        return Status();
    return Status::failure(
        QStringLiteral("sheet %1 can no longer change: its cells were written when sheet %2 "
                       "was added, as sheets are written one after another")
            .arg(sheet + 1)
            .arg(sheet + 2));
}

Status WorkbookDocument::setCellElsewhere(int sheet, int row, int column, const QVariant& value) {
    if (state_ != State::Open)
        return writeRefusal();
    // Cells go to the last sheet, which is the only one left to check.
    if (sheet < 0 || sheet != sheetCount() - 1)
        return lastSheetRefusal(sheet);
    // Rows may be skipped but not revisited: with row index 4 pending, index 7 flushes it and
    // moves on, while index 2 is refused as row 3 after row 5.
    if (row != row_.index()) {
        if (row < row_.index()) {
            return Status::failure(
                QStringLiteral("rows must be written in ascending order: row %1 was started, so "
                               "row %2 can no longer change")
                    .arg(row_.index() + 1)
                    .arg(row + 1));
        }
        // The flush must come before the reset below, which gives the buffer to the new row.
        const Status status = flushRow();
        if (!status.ok())
            return status;
        row_.reset(row);
    }
    return setValue(column, value);
}

Status WorkbookDocument::setValue(int column, const QVariant& value) {
    // Texts first: a conversion sends nothing else.
    if (const QString* text = harvelo::constTextOrNull(value)) {
        const CellValue cell = classifyCell(harvelo::nonNullView(*text));
        switch (cell.kind) {
            case xlsx::CellKind::Empty:
                row_.setEmpty(column);
                return Status();
            case xlsx::CellKind::Number:
                row_.setNumber(column, cell.number, cell.decimals);
                return Status();
            case xlsx::CellKind::Text:
                return row_.setText(column, harvelo::nonNullView(*text));
        }
        return Status();
    }
    // An integer comes back to this method as its digits, and the text branch above then
    // classifies it.
    return setOtherValue(column, value);
}

Status WorkbookDocument::setOtherValue(int column, const QVariant& value) {
    switch (value.userType()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            // Refused without fail(), so only this value is lost and the pending row can go on.
            if (!std::isfinite(number))
                return Status::failure(
                    QStringLiteral("a cell cannot hold an infinite number or NaN"));
            row_.setNumber(column, number, xlsx::kGeneralFormat);
            return Status();
        }
        default:
            // What the conversion read already: stored as it comes.
            if (value.userType() == qMetaTypeId<harvelo::ReadNumber>()) {
                const harvelo::ReadNumber* read =
                    static_cast<const harvelo::ReadNumber*>(value.constData());
                if (!std::isfinite(read->number))
                    return Status::failure(
                        QStringLiteral("a cell cannot hold an infinite number or NaN"));
                row_.setNumber(column, read->number, read->format);
                return Status();
            }
            // Skips classifyCell(), so a kept text that looks like a number still goes in as text.
            if (value.userType() == qMetaTypeId<harvelo::KeptText>())
                return row_.setText(
                    column, harvelo::nonNullView(
                                static_cast<const harvelo::KeptText*>(value.constData())->text));
            // The same rules as for the digits written out, so that 16-digit
            // integers stay exact (as text) rather than being rounded.
            if (isInteger(value))
                return setValue(column, QVariant(value.toString()));
            return Status::failure(
                QStringLiteral("a cell takes a text or a number, not a value of type %1")
                    .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "unknown")));
    }
}

// A pending row without cells sends nothing to the writer and counts as success.
Status WorkbookDocument::flushRow() {
    const int row = row_.index();
    row_.settle();
    const Status status = row_.isEmpty() ? Status() : writer_->writeRow(row_);
    // The index survives the flush, so rows before it stay refused.
    row_.reset(row);
    // Any error in writing a row is final, unlike a failed save, which can be tried again at
    // another path.
    return status.ok() ? status : fail(status);
}

Status WorkbookDocument::saveAs(const QString& path) {
    if (state_ != State::Open && state_ != State::Written)
        return writeRefusal();
    if (path.isEmpty())
        return Status::failure(QStringLiteral("SaveAs needs the path of the file to write"));
    // Once Written there is no pending row left, so a repeated save goes straight to the writer.
    if (state_ == State::Open) {
        const Status status = flushRow();
        if (!status.ok())
            return status.prefixed(QStringLiteral("cannot save \"%1\": ").arg(path));
    }
    // Every SaveAs writes the same workbook, creation time included.
    if (!created_.isValid())
        created_ = xlsx::WorkbookWriter::creationTime();
    const Status status = writer_->save(path, created_);
    if (!status.ok()) {
        // A save that failed at its target (a missing folder, a full disk)
        // leaves the cells as they were, to be saved elsewhere.
        return writer_->isBroken() ? fail(status) : status;
    }
    // Reached only after success: a first save that failed at its target leaves the state Open,
    // and cells can still be added.
    state_ = State::Written;
    row_ = xlsx::Row();  // give its memory back
    return status;
}

// Close(True) writes nothing itself; it only requires that a SaveAs has succeeded. Close(False)
// also works on a failed workbook, which is the way out its error message names.
Status WorkbookDocument::close(bool saveChanges) {
    if (isClosed())
        return refusal();
    if (saveChanges && state_ != State::Written) {
        return Status::failure(QStringLiteral(
            "Close(True) saves to the path of an earlier SaveAs, and this workbook has none: "
            "call SaveAs(path) first, or Close(False) to discard it"));
    }
    state_ = State::Closed;
    writer_.reset();
    row_ = xlsx::Row();
    return Status();
}

// The first reason is kept when this is called again. It also replaces Closed and Failed, so those
// workbooks report the reason from then on.
void WorkbookDocument::release(const QString& reason) {
    if (state_ == State::Released)
        return;
    state_ = State::Released;
    failure_ = reason;
    writer_.reset();
    row_ = xlsx::Row();
}

}  // namespace harvelo::spreadsheet
