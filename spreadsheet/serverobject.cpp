#include "spreadsheet/serverobject.h"

#include "spreadsheet/workbookdocument.h"

namespace spreadsheet {

automation::Reply replyFrom(const Status& status, const QString& prefix) {
    if (status.ok())
        return automation::Reply::success();
    return automation::Reply::failure(prefix + status.message(), status.code(), status.reason());
}

automation::Reply ServerObject::invoke(const automation::Request& request) {
    const MemberMatch member = members().match(request);
    if (!member.ok())
        return automation::Reply::failure(member.error);
    const Status refused = refusal();
    if (!refused.ok())
        return replyFrom(refused);
    return invokeMember(member.index, request);
}

Status DocumentObject::refusal() const {
    return document_->refusal();
}

}  // namespace spreadsheet
