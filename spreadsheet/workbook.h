#pragma once

#include "spreadsheet/serverobject.h"

#include <memory>

namespace spreadsheet {

class WorkbookDocument;

// One workbook: Worksheets (or Sheets), SaveAs(path) and Close(saveChanges).
// Close(False) discards the workbook; Close(True) is accepted only after a
// SaveAs, whose file already holds everything (cells cannot change after it).
class Workbook final : public ServerObject {
public:
    explicit Workbook(std::shared_ptr<WorkbookDocument> document)
        : document_(std::move(document)) {}

    QString typeName() const override { return QStringLiteral("Workbook"); }

protected:
    const MemberTable& members() const override;
    QString refusal() const override;
    automation::Reply invokeMember(int member, const automation::Request& request) override;

private:
    std::shared_ptr<WorkbookDocument> document_;
};

}  // namespace spreadsheet
