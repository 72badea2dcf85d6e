// One sheet of a workbook: Range(reference) gives one cell, or, for a
// reference such as "A2:J1001", a rectangle of them; and Name, which can be
// read and written. A Range has one member, Value, which can be written: a
// cell's with a value, a rectangle's with an array of its shape.
#include "automation/valuearray.h"
#include "spreadsheet/cellreference.h"
#include "spreadsheet/serverobject.h"
#include "spreadsheet/workbookdocument.h"

namespace harvelo::spreadsheet {

namespace {

// Callers make one Range per cell written, so it is kept to a pointer and three numbers.
struct CellState : DocumentState {
    CellState(std::shared_ptr<WorkbookDocument> workbook, int cellSheet, int cellRow,
              int cellColumn)
        : DocumentState(std::move(workbook)), sheet(cellSheet), row(cellRow), column(cellColumn) {}

    int sheet;  // 0-based, as every number here
    int row;
    int column;
};

using RangeObject = ServerObject<CellState>;

struct SheetState : DocumentState {
    SheetState(std::shared_ptr<WorkbookDocument> workbook, int sheetIndex)
        : DocumentState(std::move(workbook)), index(sheetIndex) {}

    int index;  // 0-based
    // The last Range handed out. Callers usually let go of it before asking
    // for the next cell, and then it is reused rather than allocated again.
    std::shared_ptr<RangeObject> spare;
};

// Out of line: the message is built only for a refusal.
Q_NEVER_INLINE Reply cellRefusal(const CellState& cell, const Status& status) {
    return replyFrom(status, QStringLiteral("cell %1: ").arg(cellName(cell.row, cell.column)));
}

Reply value(CellState& cell, const Request& request) {
    // Writing is the only way in; the workbook reports a closed or quit state.
    const Status status =
        cell.document->setCell(cell.sheet, cell.row, cell.column, request.argument(0));
    return status.ok() ? Reply::success() : cellRefusal(cell, status);
}

std::shared_ptr<RangeObject> rangeFor(SheetState& sheet, int row, int column) {
    static const ObjectType<CellState> rangeType{"Range", {{"Value", Put, 0, 0, value}}};
    if (sheet.spare && sheet.spare.use_count() == 1) {
        sheet.spare->state().sheet = sheet.index;
        sheet.spare->state().row = row;
        sheet.spare->state().column = column;
        return sheet.spare;
    }
    sheet.spare =
        std::make_shared<RangeObject>(rangeType, sheet.document, sheet.index, row, column);
    return sheet.spare;
}

// A rectangle of cells, which a block of rows is written into at once.
struct AreaState : DocumentState {
    AreaState(std::shared_ptr<WorkbookDocument> workbook, int areaSheet,
              const AreaReference& areaCells)
        : DocumentState(std::move(workbook)), sheet(areaSheet), area(areaCells) {}

    int sheet;
    AreaReference area;
};

// The values go in row after row, each row from its first cell, as a
// single cell's would; an empty value leaves its cell empty. A refusal
// names the cell, and the cells before it keep what they were given, as
// when they are written one by one.
Reply areaValue(AreaState& state, const Request& request) {
    const AreaReference& area = state.area;
    const automation::ValueArray* values = automation::arrayInside(request.argument(0));
    if (!values || values->rows != area.rows() || values->columns != area.columns()) {
        return Reply::failure(
            QStringLiteral("the range %1:%2 takes a two-dimensional array of %3 rows and %4 "
                           "columns, its size")
                .arg(cellName(area.firstRow, area.firstColumn),
                     cellName(area.lastRow, area.lastColumn))
                .arg(area.rows())
                .arg(area.columns()));
    }
    for (int r = 0; r < values->rows; ++r) {
        for (int c = 0; c < values->columns; ++c) {
            const QVariant& value = values->at(r, c);
            if (!value.isValid())
                continue;
            const int row = area.firstRow + r;
            const int column = area.firstColumn + c;
            const Status status = state.document->setCell(state.sheet, row, column, value);
            if (!status.ok())
                return replyFrom(status, QStringLiteral("cell %1: ").arg(cellName(row, column)));
        }
    }
    return Reply::success();
}

Reply area(SheetState& sheet, QStringView reference) {
    static const ObjectType<AreaState> areaType{"Range", {{"Value", Put, 0, 0, areaValue}}};
    const AreaReference cells = parseAreaReference(reference);
    if (!cells.ok())
        return Reply::failure(cells.error);
    return Reply::withObject(makeObject(areaType, sheet.document, sheet.index, cells));
}

Reply range(SheetState& sheet, const Request& request) {
    if (request.argumentCount > 1) {
        return Reply::failure(
            QStringLiteral("give one reference, such as \"B7\" or \"A2:J9\", not a pair of cells"));
    }
    const QString* reference = textArgument(request, 0);
    if (!reference)
        return Reply::failure(notTextMessage(request, 0));
    const CellReference cell = parseCellReference(harvelo::nonNullView(*reference));
    if (!cell.ok()) {
        // Asked only once a single cell is ruled out: a cell costs no search.
        if (reference->contains(QLatin1Char(':')))
            return area(sheet, harvelo::nonNullView(*reference));
        return Reply::failure(cell.error);
    }
    return Reply::withObject(rangeFor(sheet, cell.row, cell.column));
}

Reply name(SheetState& sheet, const Request& request) {
    if (request.kind != automation::InvokeKind::PropertyPut)
        return Reply::success(sheet.document->sheetName(sheet.index));
    QStringView newName;
    QString error;
    if (!stringArgument(request, 0, &newName, &error))
        return Reply::failure(error);
    return replyFrom(sheet.document->renameSheet(sheet.index, newName.toString()));
}

}  // namespace

automation::DispatchPtr newWorksheet(std::shared_ptr<WorkbookDocument> document, int index) {
    // Range(Cell1, Cell2) is listed with both arguments so that a second one
    // gets a message saying why it is refused.
    static const ObjectType<SheetState> type{"Worksheet",
                                             {
                                                 {"Range", Call, 1, 2, range},
                                                 {"Name", Get | Put, 0, 1, name},
                                             }};
    return makeObject(type, std::move(document), index);
}

}  // namespace harvelo::spreadsheet
