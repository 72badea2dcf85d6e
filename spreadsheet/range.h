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

    // Points this object at another cell; only for a Range nobody else holds.
    void moveTo(int row, int column) {
        row_ = row;
        column_ = column;
    }

protected:
    const MemberTable& members() const override;
    automation::Reply invokeMember(int member, const automation::Request& request) override;

private:
    int row_;  // 0-based
    int column_;
};

}  // namespace spreadsheet
