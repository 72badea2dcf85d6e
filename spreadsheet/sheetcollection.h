#pragma once

#include "spreadsheet/serverobject.h"

#include <memory>

namespace spreadsheet {

class WorkbookDocument;

// Workbook.Worksheets: the workbook's one sheet, as Item(1); Count is 1.
class SheetCollection final : public ServerObject {
public:
    explicit SheetCollection(std::shared_ptr<WorkbookDocument> document)
        : document_(std::move(document)) {}

    QString typeName() const override { return QStringLiteral("Sheets"); }

protected:
    const MemberTable& members() const override;
    QString refusal() const override;
    automation::Reply invokeMember(int member, const automation::Request& request) override;

private:
    std::shared_ptr<WorkbookDocument> document_;
};

}  // namespace spreadsheet
