// The server's top-level object. Quit, or the object's destruction, discards
// every workbook it holds; after Quit every object of this application
// refuses requests.
#include "spreadsheet/serverobject.h"
#include "spreadsheet/session.h"
#include "spreadsheet/spreadsheetserver.h"

namespace harvelo::spreadsheet {

namespace {

// Owns the link between the application object and its session, which the handlers below reach
// through `state.session` and pass on to the collections they create.
struct ApplicationState : SessionState {
    explicit ApplicationState(const QString& workingFolder)
        : SessionState(std::make_shared<Session>(workingFolder)) {}
    // Those collections share the session, so letting go of this pointer need not end it; only the
    // explicit quit() does.
    ~ApplicationState() { session->quit(); }

    // A copy would share the session, and its destruction would quit it under the original.
    ApplicationState(const ApplicationState&) = delete;
    ApplicationState& operator=(const ApplicationState&) = delete;
};

// Serves both kinds of access: a put stores into the session's flag, any other request reads it.
Reply visible(ApplicationState& state, const Request& request) {
    if (request.kind == automation::InvokeKind::PropertyPut) {
        QString error;
        if (!boolArgument(request, 0, &state.session->visible, &error))
            return Reply::failure(error);
        return Reply::success();
    }
    return Reply::success(state.session->visible);
}

Reply workbooks(ApplicationState& state, const Request&) {
    return Reply::withObject(newWorkbookCollection(state.session));
}

Reply activeWorkbook(ApplicationState& state, const Request&) {
    std::shared_ptr<WorkbookDocument> document = state.session->activeWorkbook();
    if (!document)
        return Reply::failure(QStringLiteral("no workbook is open"));
    return Reply::withObject(newWorkbook(std::move(document)));
}

// The destructor calls quit() on the same session again later, so Session::quit() must bear a
// second call.
Reply quit(ApplicationState& state, const Request&) {
    state.session->quit();
    return Reply::success();
}

}  // namespace

automation::DispatchPtr newApplication(const QString& workingFolder) {
    // Built once, at the first call, and shared by later ones: keep nothing of a single
    // application here.
    static const ObjectType<ApplicationState> type{
        "Application",
        {
            {"Visible", Get | Put, 0, 0, visible},
            {"Workbooks", Get, 0, 0, workbooks},
            {"ActiveWorkbook", Get, 0, 0, activeWorkbook},
            {"Quit", Call, 0, 0, quit},
        }};
    return makeObject(type, workingFolder);
}

}  // namespace harvelo::spreadsheet
