#include "spreadsheet/range.h"

#include "spreadsheet/cellreference.h"
#include "spreadsheet/members.h"
#include "spreadsheet/workbookdocument.h"

namespace spreadsheet {

using automation::Reply;
using automation::Request;

namespace {

const MemberTable& members() {
    static const MemberTable table{
        {QLatin1String("Value"), Put, 0, 0},
    };
    return table;
}

}  // namespace

bool Range::hasMember(const QString& name) const {
    return members().contains(name);
}

Reply Range::invoke(const Request& request) {
    const MemberMatch member = members().match(request);
    if (!member.ok())
        return Reply::failure(member.error);
    // The only member is writing Value; the workbook reports a closed or quit state.
    const QString error = document_->setCell(row_, column_, request.argument(0));
    if (!error.isNull())
        return Reply::failure(QStringLiteral("cell %1: %2").arg(cellName(row_, column_), error));
    return Reply::success();
}

}  // namespace spreadsheet
