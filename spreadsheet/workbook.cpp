#include "spreadsheet/workbook.h"

#include "spreadsheet/sheetcollection.h"
#include "spreadsheet/workbookdocument.h"

namespace spreadsheet {

using automation::Reply;
using automation::Request;

namespace {

enum Member { Worksheets, Sheets, SaveAs, Close };

const MemberTable& memberTable() {
    static const MemberTable table{
        {QLatin1String("Worksheets"), Get, 0, 0},
        {QLatin1String("Sheets"), Get, 0, 0},
        {QLatin1String("SaveAs"), Call, 1, 1},
        {QLatin1String("Close"), Call, 0, 1},
    };
    return table;
}

}  // namespace

const MemberTable& Workbook::members() const {
    return memberTable();
}

Reply Workbook::invokeMember(int member, const Request& request) {
    switch (member) {
        case Worksheets:
        case Sheets:
            return Reply::withObject(std::make_shared<SheetCollection>(document_));
        case SaveAs: {
            QStringView path;
            QString error;
            if (!stringArgument(request, 0, &path, &error))
                return Reply::failure(error);
            return replyFrom(document_->saveAs(path.toString()));
        }
        case Close: {
            // Without an argument there is nobody to ask, so nothing is saved.
            bool saveChanges = false;
            QString error;
            if (request.argumentCount > 0 && !boolArgument(request, 0, &saveChanges, &error))
                return Reply::failure(error);
            return replyFrom(document_->close(saveChanges));
        }
    }
    return Reply::failure(unknownMember(request.member));
}

}  // namespace spreadsheet
