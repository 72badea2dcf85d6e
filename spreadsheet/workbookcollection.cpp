// Application.Workbooks: Add() starts a workbook with one sheet "Sheet1",
// which becomes the active workbook; Count is the number still open.
#include "spreadsheet/serverobject.h"
#include "spreadsheet/session.h"

namespace harvelo::spreadsheet {

namespace {

Reply add(SessionState& state, const Request&) {
    Status status;
    std::shared_ptr<WorkbookDocument> document = state.session->addWorkbook(&status);
    if (!document)
        return replyFrom(status);
    return Reply::withObject(newWorkbook(std::move(document)));
}

Reply count(SessionState& state, const Request&) {
    return Reply::success(state.session->workbookCount());
}

}  // namespace

automation::DispatchPtr newWorkbookCollection(std::shared_ptr<Session> session) {
    static const ObjectType<SessionState> type{"Workbooks",
                                               {
                                                   {"Add", Call, 0, 0, add},
                                                   {"Count", Get, 0, 0, count},
                                               }};
    return makeObject(type, std::move(session));
}

}  // namespace harvelo::spreadsheet
