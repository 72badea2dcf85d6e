#pragma once

#include "spreadsheet/serverobject.h"

#include <memory>

namespace spreadsheet {

// Workbook.Worksheets: the workbook's one sheet, as Item(1); Count is 1.
class SheetCollection final : public DocumentObject {
public:
    explicit SheetCollection(std::shared_ptr<WorkbookDocument> document)
        : DocumentObject(std::move(document)) {}

    QString typeName() const override { return QStringLiteral("Sheets"); }

protected:
    const MemberTable& members() const override;
    automation::Reply invokeMember(int member, const automation::Request& request) override;
};

}  // namespace spreadsheet
