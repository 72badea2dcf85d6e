#pragma once

#include "spreadsheet/serverobject.h"

#include <memory>

namespace spreadsheet {

class WorkbookDocument;

// The workbook's sheet "Sheet1": Range(reference) gives one cell, and Name.
class Worksheet final : public ServerObject {
public:
    explicit Worksheet(std::shared_ptr<WorkbookDocument> document)
        : document_(std::move(document)) {}

    QString typeName() const override { return QStringLiteral("Worksheet"); }

protected:
    const MemberTable& members() const override;
    QString refusal() const override;
    automation::Reply invokeMember(int member, const automation::Request& request) override;

private:
    std::shared_ptr<WorkbookDocument> document_;
};

}  // namespace spreadsheet
