#include "spreadsheet/serverobject.h"

#include "spreadsheet/workbookdocument.h"

namespace spreadsheet {

automation::Reply ServerObject::invoke(const automation::Request& request) {
    const MemberMatch member = members().match(request);
    if (!member.ok())
        return automation::Reply::failure(member.error);
    const Status refused = refusal();
    if (!refused.ok())
        return automation::Reply::failure(refused.message());
    return invokeMember(member.index, request);
}

Status DocumentObject::refusal() const {
    return document_->refusal();
}

}  // namespace spreadsheet
