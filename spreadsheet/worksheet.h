#pragma once

#include <automation/dispatch.h>

#include <memory>

namespace spreadsheet {

class WorkbookDocument;

// The workbook's sheet "Sheet1": Range(reference) gives one cell, and Name.
class Worksheet final : public automation::Dispatch {
public:
    explicit Worksheet(std::shared_ptr<WorkbookDocument> document)
        : document_(std::move(document)) {}

    QString typeName() const override { return QStringLiteral("Worksheet"); }
    bool hasMember(const QString& name) const override;
    automation::Reply invoke(const automation::Request& request) override;

private:
    std::shared_ptr<WorkbookDocument> document_;
};

}  // namespace spreadsheet
