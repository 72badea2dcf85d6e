/*
 * Carries a Status into a Reply and answers, from the session or document, whether and why an
 * object's state refuses requests.
 */
#include "spreadsheet/serverobject.h"

#include "spreadsheet/session.h"
#include "spreadsheet/workbookdocument.h"

namespace harvelo::spreadsheet {

Reply replyFrom(const Status& status, const QString& prefix) {
    if (status.ok())
        return Reply::success();
    return Reply::failure(prefix + status.message(), status.code(), status.reason());
}

// Defined here because the header only forward-declares Session.
bool SessionState::refuses() const {
    return !session->refusal().ok();
}

Status SessionState::refusal() const {
    return session->refusal();
}

Status DocumentState::refusal() const {
    return document->refusal();
}

}  // namespace harvelo::spreadsheet
