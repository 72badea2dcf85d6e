#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace spreadsheet {

class WorkbookDocument;

// What one Application object holds: its open workbooks and whether it quit.
// Shared by the Application and its Workbooks collection.
class Session {
public:
    ~Session();

    // Why requests are refused (the application quit), or a null string.
    const QString& refusal() const { return refusal_; }

    // Adds an empty workbook, which becomes the active one; null with the
    // reason in `error` when it cannot be started.
    std::shared_ptr<WorkbookDocument> addWorkbook(QString* error);
    // The most recently added workbook still open, or null.
    std::shared_ptr<WorkbookDocument> activeWorkbook();
    int workbookCount();

    // Discards every workbook (and its files); later requests are refused.
    void quit();

    // Application.Visible: only remembered, as there is no window to show.
    bool visible = false;

private:
    void forgetClosed();

    QString refusal_;
    std::vector<std::shared_ptr<WorkbookDocument>> workbooks_;
};

}  // namespace spreadsheet
