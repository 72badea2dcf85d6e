// Workbook.Worksheets: its sheets, Item(1) to Item(Count), and Add, which
// appends a sheet and gives it. Unlike Excel's Add, which puts the new sheet
// before the active one, ours goes after the last: the sheets are written one
// after another, so only the last one can still take cells.
#include "spreadsheet/serverobject.h"
#include "spreadsheet/workbookdocument.h"

namespace harvelo::spreadsheet {

namespace {

Reply item(DocumentState& state, const Request& request) {
    qlonglong index = 0;
    QString error;
    if (!intArgument(request, 0, &index, &error))
        return Reply::failure(error);
    const int count = state.document->sheetCount();
    if (index < 1 || index > count) {
        return Reply::failure(
            QStringLiteral("there is no sheet %1: sheets count from 1 and the workbook has %2")
                .arg(index)
                .arg(count));
    }
    return Reply::withObject(newWorksheet(state.document, int(index - 1)));
}

Reply count(DocumentState& state, const Request&) {
    return Reply::success(state.document->sheetCount());
}

Reply add(DocumentState& state, const Request&) {
    const Status status = state.document->addSheet();
    if (!status.ok())
        return replyFrom(status);
    return Reply::withObject(newWorksheet(state.document, state.document->sheetCount() - 1));
}

}  // namespace

automation::DispatchPtr newSheetCollection(std::shared_ptr<WorkbookDocument> document) {
    static const ObjectType<DocumentState> type{"Sheets",
                                                {
                                                    {"Item", Call, 1, 1, item},
                                                    {"Count", Get, 0, 0, count},
                                                    {"Add", Call, 0, 0, add},
                                                }};
    return makeObject(type, std::move(document));
}

}  // namespace harvelo::spreadsheet
