#pragma once

#include "spreadsheet/serverobject.h"

#include <memory>

namespace spreadsheet {

class Range;

// The workbook's sheet "Sheet1": Range(reference) gives one cell, and Name.
class Worksheet final : public DocumentObject {
public:
    explicit Worksheet(std::shared_ptr<WorkbookDocument> document)
        : DocumentObject(std::move(document)) {}

    QString typeName() const override { return QStringLiteral("Worksheet"); }

protected:
    const MemberTable& members() const override;
    automation::Reply invokeMember(int member, const automation::Request& request) override;

private:
    std::shared_ptr<Range> rangeFor(int row, int column);

    // The last Range handed out. Callers usually let go of it before asking
    // for the next cell, and then it is reused rather than allocated again.
    std::shared_ptr<Range> spare_;
};

}  // namespace spreadsheet
