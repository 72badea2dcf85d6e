#include "spreadsheet/sheetcollection.h"

#include "spreadsheet/workbookdocument.h"
#include "spreadsheet/worksheet.h"

namespace spreadsheet {

using automation::Reply;
using automation::Request;

namespace {

enum Member { Item, Count };

constexpr int kSheetCount = 1;

const MemberTable& memberTable() {
    static const MemberTable table{
        {QLatin1String("Item"), Call, 1, 1},
        {QLatin1String("Count"), Get, 0, 0},
    };
    return table;
}

}  // namespace

const MemberTable& SheetCollection::members() const {
    return memberTable();
}

Reply SheetCollection::invokeMember(int member, const Request& request) {
    switch (member) {
        case Item: {
            qlonglong index = 0;
            QString error;
            if (!intArgument(request, 0, &index, &error))
                return Reply::failure(error);
            if (index < 1 || index > kSheetCount) {
                return Reply::failure(
                    QStringLiteral(
                        "there is no sheet %1: sheets count from 1 and the workbook has %2")
                        .arg(index)
                        .arg(kSheetCount));
            }
            return Reply::withObject(std::make_shared<Worksheet>(document_));
        }
        case Count:
            return Reply::success(kSheetCount);
    }
    return Reply::failure(unknownMember(request.member));
}

}  // namespace spreadsheet
