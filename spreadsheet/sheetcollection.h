#pragma once

#include <automation/dispatch.h>

#include <memory>

namespace spreadsheet {

class WorkbookDocument;

// Workbook.Worksheets: the workbook's one sheet, as Item(1); Count is 1.
class SheetCollection final : public automation::Dispatch {
public:
    explicit SheetCollection(std::shared_ptr<WorkbookDocument> document)
        : document_(std::move(document)) {}

    QString typeName() const override { return QStringLiteral("Sheets"); }
    bool hasMember(const QString& name) const override;
    automation::Reply invoke(const automation::Request& request) override;

private:
    std::shared_ptr<WorkbookDocument> document_;
};

}  // namespace spreadsheet
