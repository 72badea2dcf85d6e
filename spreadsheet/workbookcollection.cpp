#include "spreadsheet/workbookcollection.h"

#include "spreadsheet/session.h"
#include "spreadsheet/workbook.h"

namespace spreadsheet {

using automation::Reply;
using automation::Request;

namespace {

enum Member { Add, Count };

const MemberTable& memberTable() {
    static const MemberTable table{
        {QLatin1String("Add"), Call, 0, 0},
        {QLatin1String("Count"), Get, 0, 0},
    };
    return table;
}

}  // namespace

const MemberTable& WorkbookCollection::members() const {
    return memberTable();
}

Status WorkbookCollection::refusal() const {
    return session_->refusal();
}

Reply WorkbookCollection::invokeMember(int member, const Request& request) {
    switch (member) {
        case Add: {
            Status status;
            std::shared_ptr<WorkbookDocument> document = session_->addWorkbook(&status);
            if (!document)
                return replyFrom(status);
            return Reply::withObject(std::make_shared<Workbook>(std::move(document)));
        }
        case Count:
            return Reply::success(session_->workbookCount());
    }
    return Reply::failure(unknownMember(request.member));
}

}  // namespace spreadsheet
