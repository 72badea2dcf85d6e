#pragma once

#include "spreadsheet/rowbuffer.h"
#include "spreadsheet/rowsink.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace spreadsheet {

class BackgroundRowSink;
class WorkbookWriter;

// The content and life of one workbook, shared by the objects that reach it
// (Workbook, its Sheets, Worksheet and every Range).
//
// Only the row being written is held here; each finished row goes to the
// writer as soon as a later row starts, so rows must arrive in ascending
// order. SaveAs writes the workbook once; afterwards its cells are fixed and
// further SaveAs calls write the same content again.
class WorkbookDocument {
public:
    // A new, empty workbook, or null with the reason in `error`.
    static std::shared_ptr<WorkbookDocument> create(QString* error);
    ~WorkbookDocument();

    WorkbookDocument(const WorkbookDocument&) = delete;
    WorkbookDocument& operator=(const WorkbookDocument&) = delete;

    // Why requests on the workbook are refused (it was closed, or its
    // application quit), or a null string while it can be used.
    QString refusal() const;
    bool isClosed() const { return state_ == State::Closed || state_ == State::Released; }

    // Sets one cell (0-based) to a text or a number; see classifyCell().
    // Returns a null string, or why the cell was not set.
    QString setCell(int row, int column, const QVariant& value);

    // Writes the workbook to `path` atomically: the file appears complete or
    // not at all, and an earlier file stays untouched on failure.
    QString saveAs(const QString& path);

    // Closes the workbook. Without saving, its content is discarded; saving is
    // only possible once SaveAs has written it (there is no other path to use).
    QString close(bool saveChanges);

    // Drops everything because the application quit; later requests get `reason`.
    void release(const QString& reason);

private:
    enum class State { Open, Written, Failed, Closed, Released };

    WorkbookDocument() = default;
    QString setValue(int column, const QVariant& value);
    QString flushRow();
    void dropWriter();
    QString fail(const QString& why);
    QString writeRefusal() const;

    State state_ = State::Open;
    QString failure_;  // why the workbook broke, or why it was released
    RowBuffer row_;
    std::unique_ptr<WorkbookWriter> writer_;
    // Finished rows reach the writer through a second thread; declared after
    // the writer so that it stops before the writer goes.
    std::unique_ptr<BackgroundRowSink> background_;
    RowSink* sink_ = nullptr;  // where finished rows go
};

}  // namespace spreadsheet
