#include "spreadsheet/serverobject.h"

#include "spreadsheet/workbookdocument.h"

namespace spreadsheet {

automation::Reply ServerObject::invoke(const automation::Request& request) {
    const MemberMatch member = members().match(request);
    if (!member.ok())
        return automation::Reply::failure(member.error);
    const QString refused = refusal();
    if (!refused.isNull())
        return automation::Reply::failure(refused);
    return invokeMember(member.index, request);
}

QString DocumentObject::refusal() const {
    return document_->refusal();
}

}  // namespace spreadsheet
