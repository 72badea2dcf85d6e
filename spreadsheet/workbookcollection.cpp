#include "spreadsheet/workbookcollection.h"

#include "spreadsheet/members.h"
#include "spreadsheet/session.h"
#include "spreadsheet/workbook.h"

namespace spreadsheet {

using automation::Reply;
using automation::Request;

namespace {

enum Member { Add, Count };

const MemberTable& members() {
    static const MemberTable table{
        {QLatin1String("Add"), Call, 0, 0},
        {QLatin1String("Count"), Get, 0, 0},
    };
    return table;
}

}  // namespace

bool WorkbookCollection::hasMember(const QString& name) const {
    return members().contains(name);
}

Reply WorkbookCollection::invoke(const Request& request) {
    const MemberMatch member = members().match(request);
    if (!member.ok())
        return Reply::failure(member.error);
    if (!session_->refusal().isNull())
        return Reply::failure(session_->refusal());

    switch (member.index) {
        case Add: {
            QString error;
            std::shared_ptr<WorkbookDocument> document = session_->addWorkbook(&error);
            if (!document)
                return Reply::failure(error);
            return Reply::withObject(std::make_shared<Workbook>(std::move(document)));
        }
        case Count:
            return Reply::success(session_->workbookCount());
    }
    return Reply::failure(QStringLiteral("no member \"%1\"").arg(request.member));
}

}  // namespace spreadsheet
