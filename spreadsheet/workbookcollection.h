#pragma once

#include "spreadsheet/serverobject.h"

#include <memory>

namespace spreadsheet {

class Session;

// Application.Workbooks: Add() starts a workbook with one sheet "Sheet1",
// which becomes the active workbook; Count is the number still open.
class WorkbookCollection final : public ServerObject {
public:
    explicit WorkbookCollection(std::shared_ptr<Session> session) : session_(std::move(session)) {}

    QString typeName() const override { return QStringLiteral("Workbooks"); }

protected:
    const MemberTable& members() const override;
    Status refusal() const override;
    automation::Reply invokeMember(int member, const automation::Request& request) override;

private:
    std::shared_ptr<Session> session_;
};

}  // namespace spreadsheet
