#pragma once

#include <automation/dispatch.h>

#include <memory>

namespace spreadsheet {

class WorkbookDocument;

// One cell, whose Value can be written. Callers make one per cell written, so
// it is kept to a pointer and two numbers.
class Range final : public automation::Dispatch {
public:
    Range(std::shared_ptr<WorkbookDocument> document, int row, int column)
        : document_(std::move(document)), row_(row), column_(column) {}

    QString typeName() const override { return QStringLiteral("Range"); }
    bool hasMember(const QString& name) const override;
    automation::Reply invoke(const automation::Request& request) override;

private:
    std::shared_ptr<WorkbookDocument> document_;
    int row_;  // 0-based
    int column_;
};

}  // namespace spreadsheet
