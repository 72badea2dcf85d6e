#pragma once

#include "xlsx/row.h"
#include "xlsx/status.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>

namespace harvelo::xlsx {
class WorkbookWriter;
}

namespace harvelo::spreadsheet {

using xlsx::Status;

// The content and life of one workbook, shared by the objects that reach it
// (Workbook, its Sheets, Worksheet and every Range).
//
// Only the row being written is held here; each finished row goes to the
// writer as soon as a later row starts, so rows must arrive in ascending
// order, sheet after sheet. SaveAs writes the workbook once; afterwards its cells are fixed and
// further SaveAs calls write the same content again.
class WorkbookDocument {
public:
    // A new, empty workbook whose working file goes into `workingFolder`
    // (empty: the system's temp folder), or null with the reason.
    static std::shared_ptr<WorkbookDocument> create(const QString& workingFolder, Status* status);
    ~WorkbookDocument();

    WorkbookDocument(const WorkbookDocument&) = delete;
    WorkbookDocument& operator=(const WorkbookDocument&) = delete;

    // Why requests on the workbook are refused (it was closed, or its
    // application quit); ok while it can be used.
    Status refusal() const;
    bool isClosed() const { return state_ == State::Closed || state_ == State::Released; }

    // Sets one cell (0-based) of sheet `sheet` (0-based) to a text or a
    // number; see classifyCell(). Only the last sheet takes cells: the rows of
    // the others are already on their way into the file.
    Status setCell(int sheet, int row, int column, const QVariant& value) {
        // Nearly every request: the next cell of the row being written.
        if (state_ == State::Open && sheet == cellSheet_ && row == row_.index())
            return setValue(column, value);
        return setCellElsewhere(sheet, row, column, value);
    }

    // Sheets: the workbook starts with "Sheet1". addSheet() appends one,
    // named "SheetN" with N the sheet's number (or the next free one), and
    // ends the cells of the sheet before it.
    int sheetCount() const;
    QString sheetName(int sheet) const;
    Status addSheet();
    Status renameSheet(int sheet, const QString& name);

    // Writes the workbook to `path` atomically: the file appears complete or
    // not at all, and an earlier file stays untouched on failure.
    Status saveAs(const QString& path);

    // Closes the workbook. Without saving, its content is discarded; saving is
    // only possible once SaveAs has written it (there is no other path to use).
    Status close(bool saveChanges);

    // Drops everything because the application quit; later requests get `reason`.
    void release(const QString& reason);

private:
    enum class State { Open, Written, Failed, Closed, Released };

    WorkbookDocument() = default;
    Status setValue(int column, const QVariant& value);
    // A value other than a text: a number or date the conversion read, a
    // text it keeps, or what another client sends. Out of line, so that the
    // path of a text stays small.
    Q_NEVER_INLINE Status setOtherValue(int column, const QVariant& value);
    // setCell() for a cell that starts a row, or one that is refused. Kept
    // out of line, so that the usual path stays small wherever it is inlined.
    Q_NEVER_INLINE Status setCellElsewhere(int sheet, int row, int column, const QVariant& value);
    Status flushRow();
    Status fail(const Status& why);
    Status writeRefusal() const;
    Status sheetRefusal(int sheet) const;
    // Why cells cannot go to `sheet`: there is no such sheet, or it is not
    // the last; ok for the last.
    Status lastSheetRefusal(int sheet) const;

    State state_ = State::Open;
    QString failure_;  // why the workbook broke, or why it was released
    harvelo::ErrorKind brokenBy_ = harvelo::ErrorKind::None;
    QDateTime created_;  // set by the first SaveAs
    xlsx::Row row_;
    int cellSheet_ = 0;  // the last sheet, the one that takes cells
    std::unique_ptr<xlsx::WorkbookWriter> writer_;
};

}  // namespace harvelo::spreadsheet
