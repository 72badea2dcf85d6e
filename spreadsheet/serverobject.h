#pragma once

#include "spreadsheet/members.h"

#include <automation/dispatch.h>
#include <xlsx/status.h>

#include <memory>

namespace spreadsheet {

using xlsx::Status;

// The reply for a step's outcome: success, or the failure with its kind, its
// reason and `prefix` before its message ("cell A7: ").
automation::Reply replyFrom(const Status& status, const QString& prefix = QString());

// What every object of the server does with a request: find the member in
// its table, refuse everything once its workbook is closed or its application
// quit, and only then run the member.
class ServerObject : public automation::Dispatch {
public:
    bool hasMember(const QString& name) const final { return members().contains(name); }
    automation::Reply invoke(const automation::Request& request) final;

protected:
    virtual const MemberTable& members() const = 0;
    // Why every request is refused now; ok while requests are taken.
    virtual Status refusal() const = 0;
    // Runs the member at `member` (an index into members()).
    virtual automation::Reply invokeMember(int member, const automation::Request& request) = 0;
};

class WorkbookDocument;

// An object that belongs to one workbook (the workbook itself, its sheets,
// cells) and refuses every request once that workbook is closed.
class DocumentObject : public ServerObject {
protected:
    explicit DocumentObject(std::shared_ptr<WorkbookDocument> document)
        : document_(std::move(document)) {}

    Status refusal() const final;

    std::shared_ptr<WorkbookDocument> document_;
};

}  // namespace spreadsheet
