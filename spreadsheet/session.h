#pragma once

#include "xlsx/status.h"

#include <QString>

#include <memory>
#include <vector>

namespace harvelo::spreadsheet {

class WorkbookDocument;
using xlsx::Status;

// What one Application object holds: its open workbooks and whether it quit.
// Shared by the Application and its Workbooks collection.
class Session {
public:
    // `workingFolder`: where its workbooks keep their working files (see
    // automation::ServerOptions).
    explicit Session(QString workingFolder) : workingFolder_(std::move(workingFolder)) {}
    ~Session();

    // Why requests are refused (the application quit); ok until then.
    Status refusal() const { return refusal_.isNull() ? Status() : Status::failure(refusal_); }

    // Adds an empty workbook, which becomes the active one; null with the
    // reason in `*status` when it cannot be started.
    std::shared_ptr<WorkbookDocument> addWorkbook(Status* status);
    // The most recently added workbook still open, or null.
    std::shared_ptr<WorkbookDocument> activeWorkbook();
    int workbookCount();

    // Discards every workbook (and its files); later requests are refused.
    void quit();

    // Application.Visible: only remembered, as there is no window to show.
    bool visible = false;

private:
    void forgetClosed();

    QString workingFolder_;
    QString refusal_;
    std::vector<std::shared_ptr<WorkbookDocument>> workbooks_;
};

}  // namespace harvelo::spreadsheet
