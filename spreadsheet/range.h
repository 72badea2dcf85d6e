#pragma once

#include "spreadsheet/serverobject.h"

#include <memory>

namespace spreadsheet {

// One cell, whose Value can be written. Callers make one per cell written, so
// it is kept to a pointer and two numbers.
class Range final : public DocumentObject {
public:
    Range(std::shared_ptr<WorkbookDocument> document, int row, int column)
        : DocumentObject(std::move(document)), row_(row), column_(column) {}

    QString typeName() const override { return QStringLiteral("Range"); }

protected:
    const MemberTable& members() const override;
    automation::Reply invokeMember(int member, const automation::Request& request) override;

private:
    int row_;  // 0-based
    int column_;
};

}  // namespace spreadsheet
