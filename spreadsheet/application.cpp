#include "spreadsheet/application.h"

#include "spreadsheet/session.h"
#include "spreadsheet/workbook.h"
#include "spreadsheet/workbookcollection.h"

namespace spreadsheet {

using automation::Reply;
using automation::Request;

namespace {

enum Member { Visible, Workbooks, ActiveWorkbook, Quit };

const MemberTable& memberTable() {
    static const MemberTable table{
        {QLatin1String("Visible"), Get | Put, 0, 0},
        {QLatin1String("Workbooks"), Get, 0, 0},
        {QLatin1String("ActiveWorkbook"), Get, 0, 0},
        {QLatin1String("Quit"), Call, 0, 0},
    };
    return table;
}

}  // namespace

Application::Application(const QString& workingFolder)
    : session_(std::make_shared<Session>(workingFolder)) {}

Application::~Application() {
    session_->quit();
}

const MemberTable& Application::members() const {
    return memberTable();
}

Status Application::refusal() const {
    return session_->refusal();
}

Reply Application::invokeMember(int member, const Request& request) {
    switch (member) {
        case Visible:
            if (request.kind == automation::InvokeKind::PropertyPut) {
                QString error;
                if (!boolArgument(request, 0, &session_->visible, &error))
                    return Reply::failure(error);
                return Reply::success();
            }
            return Reply::success(session_->visible);
        case Workbooks:
            return Reply::withObject(std::make_shared<WorkbookCollection>(session_));
        case ActiveWorkbook: {
            std::shared_ptr<WorkbookDocument> document = session_->activeWorkbook();
            if (!document)
                return Reply::failure(QStringLiteral("no workbook is open"));
            return Reply::withObject(std::make_shared<Workbook>(std::move(document)));
        }
        case Quit:
            session_->quit();
            return Reply::success();
    }
    return Reply::failure(unknownMember(request.member));
}

}  // namespace spreadsheet
