// Workbook.Worksheets: the workbook's one sheet, as Item(1); Count is 1.
#include "spreadsheet/serverobject.h"

namespace spreadsheet {

namespace {

constexpr int kSheetCount = 1;

Reply item(DocumentState& state, const Request& request) {
    qlonglong index = 0;
    QString error;
    if (!intArgument(request, 0, &index, &error))
        return Reply::failure(error);
    if (index < 1 || index > kSheetCount) {
        return Reply::failure(
            QStringLiteral("there is no sheet %1: sheets count from 1 and the workbook has %2")
                .arg(index)
                .arg(kSheetCount));
    }
    return Reply::withObject(newWorksheet(state.document));
}

Reply count(DocumentState&, const Request&) {
    return Reply::success(kSheetCount);
}

}  // namespace

automation::DispatchPtr newSheetCollection(std::shared_ptr<WorkbookDocument> document) {
    static const ObjectType<DocumentState> type{"Sheets",
                                                {
                                                    {"Item", Call, 1, 1, item},
                                                    {"Count", Get, 0, 0, count},
                                                }};
    return makeObject(type, std::move(document));
}

}  // namespace spreadsheet
