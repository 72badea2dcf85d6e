// One workbook: Worksheets (or Sheets), SaveAs(path) and Close(saveChanges).
// Close(False) discards the workbook; Close(True) is accepted only after a
// SaveAs, whose file already holds everything (cells cannot change after it).
#include "spreadsheet/serverobject.h"
#include "spreadsheet/workbookdocument.h"

namespace harvelo::spreadsheet {

namespace {

Reply sheets(DocumentState& state, const Request&) {
    return Reply::withObject(newSheetCollection(state.document));
}

Reply saveAs(DocumentState& state, const Request& request) {
    QStringView path;
    QString error;
    if (!stringArgument(request, 0, &path, &error))
        return Reply::failure(error);
    return replyFrom(state.document->saveAs(path.toString()));
}

Reply close(DocumentState& state, const Request& request) {
    // Without an argument there is nobody to ask, so nothing is saved.
    bool saveChanges = false;
    QString error;
    if (request.argumentCount > 0 && !boolArgument(request, 0, &saveChanges, &error))
        return Reply::failure(error);
    return replyFrom(state.document->close(saveChanges));
}

}  // namespace

automation::DispatchPtr newWorkbook(std::shared_ptr<WorkbookDocument> document) {
    static const ObjectType<DocumentState> type{"Workbook",
                                                {
                                                    {"Worksheets", Get, 0, 0, sheets},
                                                    {"Sheets", Get, 0, 0, sheets},
                                                    {"SaveAs", Call, 1, 1, saveAs},
                                                    {"Close", Call, 0, 1, close},
                                                }};
    return makeObject(type, std::move(document));
}

}  // namespace harvelo::spreadsheet
