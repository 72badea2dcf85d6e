// The workbook's sheet "Sheet1": Range(reference) gives one cell, and Name.
// A cell (Range) has one member, Value, which can be written.
#include "spreadsheet/cellreference.h"
#include "spreadsheet/serverobject.h"
#include "spreadsheet/workbookdocument.h"

namespace spreadsheet {

namespace {

// Callers make one Range per cell written, so it is kept to a pointer and two numbers.
struct CellState : DocumentState {
    CellState(std::shared_ptr<WorkbookDocument> workbook, int cellRow, int cellColumn)
        : DocumentState(std::move(workbook)), row(cellRow), column(cellColumn) {}

    int row;  // 0-based
    int column;
};

using RangeObject = ServerObject<CellState>;

struct SheetState : DocumentState {
    using DocumentState::DocumentState;

    // The last Range handed out. Callers usually let go of it before asking
    // for the next cell, and then it is reused rather than allocated again.
    std::shared_ptr<RangeObject> spare;
};

Reply value(CellState& cell, const Request& request) {
    // Writing is the only way in; the workbook reports a closed or quit state.
    const Status status = cell.document->setCell(cell.row, cell.column, request.argument(0));
    return status.ok()
               ? Reply::success()
               : replyFrom(status,
                           QStringLiteral("cell %1: ").arg(cellName(cell.row, cell.column)));
}

std::shared_ptr<RangeObject> rangeFor(SheetState& sheet, int row, int column) {
    static const ObjectType<CellState> rangeType{"Range", {{"Value", Put, 0, 0, value}}};
    if (sheet.spare && sheet.spare.use_count() == 1) {
        sheet.spare->state().row = row;
        sheet.spare->state().column = column;
        return sheet.spare;
    }
    sheet.spare = std::make_shared<RangeObject>(rangeType, sheet.document, row, column);
    return sheet.spare;
}

Reply range(SheetState& sheet, const Request& request) {
    if (request.argumentCount > 1) {
        return Reply::failure(
            QStringLiteral("only single cells are supported: give one reference such as \"B7\""));
    }
    QStringView reference;
    QString error;
    if (!stringArgument(request, 0, &reference, &error))
        return Reply::failure(error);
    const CellReference cell = parseCellReference(reference);
    if (!cell.ok())
        return Reply::failure(cell.error);
    return Reply::withObject(rangeFor(sheet, cell.row, cell.column));
}

Reply name(SheetState&, const Request&) {
    return Reply::success(QStringLiteral("Sheet1"));
}

}  // namespace

automation::DispatchPtr newWorksheet(std::shared_ptr<WorkbookDocument> document) {
    // Range(Cell1, Cell2) is listed with both arguments so that a second one
    // gets a message saying why it is refused.
    static const ObjectType<SheetState> type{"Worksheet",
                                             {
                                                 {"Range", Call, 1, 2, range},
                                                 {"Name", Get, 0, 0, name},
                                             }};
    return makeObject(type, std::move(document));
}

}  // namespace spreadsheet
