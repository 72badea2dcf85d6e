#pragma once

#include "spreadsheet/serverobject.h"

#include <memory>

namespace spreadsheet {

// One workbook: Worksheets (or Sheets), SaveAs(path) and Close(saveChanges).
// Close(False) discards the workbook; Close(True) is accepted only after a
// SaveAs, whose file already holds everything (cells cannot change after it).
class Workbook final : public DocumentObject {
public:
    explicit Workbook(std::shared_ptr<WorkbookDocument> document)
        : DocumentObject(std::move(document)) {}

    QString typeName() const override { return QStringLiteral("Workbook"); }

protected:
    const MemberTable& members() const override;
    automation::Reply invokeMember(int member, const automation::Request& request) override;
};

}  // namespace spreadsheet
