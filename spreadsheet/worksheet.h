#pragma once

#include "spreadsheet/serverobject.h"

#include <memory>

namespace spreadsheet {

// The workbook's sheet "Sheet1": Range(reference) gives one cell, and Name.
class Worksheet final : public DocumentObject {
public:
    explicit Worksheet(std::shared_ptr<WorkbookDocument> document)
        : DocumentObject(std::move(document)) {}

    QString typeName() const override { return QStringLiteral("Worksheet"); }

protected:
    const MemberTable& members() const override;
    automation::Reply invokeMember(int member, const automation::Request& request) override;
};

}  // namespace spreadsheet
