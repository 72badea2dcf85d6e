#include "spreadsheet/worksheet.h"

#include "spreadsheet/cellreference.h"
#include "spreadsheet/range.h"
#include "spreadsheet/workbookdocument.h"

namespace spreadsheet {

using automation::Reply;
using automation::Request;

namespace {

enum Member { RangeMember, Name };

const MemberTable& memberTable() {
    // Range(Cell1, Cell2) is listed with both arguments so that a second one
    // gets a message saying why it is refused.
    static const MemberTable table{
        {QLatin1String("Range"), Call, 1, 2},
        {QLatin1String("Name"), Get, 0, 0},
    };
    return table;
}

}  // namespace

const MemberTable& Worksheet::members() const {
    return memberTable();
}

Reply Worksheet::invokeMember(int member, const Request& request) {
    switch (member) {
        case RangeMember: {
            if (request.argumentCount > 1) {
                return Reply::failure(
                    QStringLiteral("only single cells are supported: give one reference such as "
                                   "\"B7\""));
            }
            QStringView reference;
            QString error;
            if (!stringArgument(request, 0, &reference, &error))
                return Reply::failure(error);
            const CellReference cell = parseCellReference(reference);
            if (!cell.ok())
                return Reply::failure(cell.error);
            return Reply::withObject(rangeFor(cell.row, cell.column));
        }
        case Name:
            return Reply::success(QStringLiteral("Sheet1"));
    }
    return Reply::failure(unknownMember(request.member));
}

std::shared_ptr<Range> Worksheet::rangeFor(int row, int column) {
    if (spare_ && spare_.use_count() == 1) {
        spare_->moveTo(row, column);
        return spare_;
    }
    spare_ = std::make_shared<Range>(document_, row, column);
    return spare_;
}

}  // namespace spreadsheet
