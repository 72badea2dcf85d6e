/*
 * Holds an application's open workbooks, sweeping out closed ones before it adds, counts or picks
 * the active one, until quitting or destruction releases them all.
 */
#include "spreadsheet/session.h"

#include "spreadsheet/workbookdocument.h"

#include <algorithm>

namespace harvelo::spreadsheet {

Session::~Session() {
    quit();
}

void Session::forgetClosed() {
    workbooks_.erase(std::remove_if(workbooks_.begin(), workbooks_.end(),
                                    [](const std::shared_ptr<WorkbookDocument>& workbook) {
                                        return workbook->isClosed();
                                    }),
                     workbooks_.end());
}

std::shared_ptr<WorkbookDocument> Session::addWorkbook(Status* status) {
    forgetClosed();
    std::shared_ptr<WorkbookDocument> workbook = WorkbookDocument::create(workingFolder_, status);
    // A failed create adds nothing, so the previous workbook stays active.
    if (workbook)
        workbooks_.push_back(workbook);
    return workbook;
}

std::shared_ptr<WorkbookDocument> Session::activeWorkbook() {
    forgetClosed();
    // Additions go to the end, so closing the newest makes the one before it active again.
    return workbooks_.empty() ? nullptr : workbooks_.back();
}

int Session::workbookCount() {
    forgetClosed();
    return int(workbooks_.size());
}

void Session::quit() {
    // Set once: when the destructor runs after an earlier quit(), the message stands and the list
    // is already empty.
    if (refusal_.isNull())
        refusal_ = QStringLiteral("the application has quit");
    // Objects the caller still holds keep their workbook alive, but empty.
    for (const std::shared_ptr<WorkbookDocument>& workbook : workbooks_)
        workbook->release(refusal_);
    workbooks_.clear();
}

}  // namespace harvelo::spreadsheet
