#include "spreadsheet/range.h"

#include "spreadsheet/cellreference.h"
#include "spreadsheet/workbookdocument.h"

namespace spreadsheet {

using automation::Reply;
using automation::Request;

namespace {

const MemberTable& memberTable() {
    static const MemberTable table{
        {QLatin1String("Value"), Put, 0, 0},
    };
    return table;
}

}  // namespace

const MemberTable& Range::members() const {
    return memberTable();
}

Reply Range::invokeMember(int /*member: Value is the only one*/, const Request& request) {
    // The only member is writing Value; the workbook reports a closed or quit state.
    const Status status = document_->setCell(row_, column_, request.argument(0));
    return status.ok()
               ? Reply::success()
               : replyFrom(status, QStringLiteral("cell %1: ").arg(cellName(row_, column_)));
}

}  // namespace spreadsheet
