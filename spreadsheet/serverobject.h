#pragma once

#include "automation/dispatch.h"
#include "spreadsheet/members.h"
#include "spreadsheet/workbookdocument.h"
#include "xlsx/status.h"

#include <initializer_list>
#include <memory>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

namespace harvelo::spreadsheet {

using automation::Reply;
using automation::Request;
using xlsx::Status;

class Session;

// The reply for a step's outcome: success, or the failure with its kind, its
// reason and `prefix` before its message ("cell A7: ").
Reply replyFrom(const Status& status, const QString& prefix = QString());

// One row of an object's member table: how the member is reached, how many
// arguments a call takes, and what it does with the object's state. The
// request reaches `run` only once it fits the row.
template <class State>
struct MemberDefinition {
    const char* name;
    quint8 access;  // MemberAccess flags
    quint8 minArguments;
    quint8 maxArguments;
    Reply (*run)(State& state, const Request& request);
};

// A kind of server object: its name in messages and its member table.
template <class State>
class ObjectType {
public:
    ObjectType(const char* name, std::initializer_list<MemberDefinition<State>> members)
        : name_(QLatin1String(name)), table_(specsOf(members)) {
        for (const MemberDefinition<State>& member : members)
            handlers_.push_back(member.run);
    }

    const QString& name() const { return name_; }
    const MemberTable& table() const { return table_; }
    Reply run(int member, State& state, const Request& request) const {
        return handlers_[size_t(member)](state, request);
    }

private:
    static std::vector<MemberSpec> specsOf(std::initializer_list<MemberDefinition<State>> members) {
        std::vector<MemberSpec> specs;
        for (const MemberDefinition<State>& member : members)
            specs.push_back({QLatin1String(member.name), member.access, member.minArguments,
                             member.maxArguments});
        return specs;
    }

    QString name_;
    MemberTable table_;
    std::vector<Reply (*)(State&, const Request&)> handlers_;
};

// An object of the server: a state and the members of its type. The ids are
// the rows of the type's table. A request is checked against its row first, then refused as a whole
// when the state refuses (its workbook closed, its application quit), and only then run.
template <class State>
class ServerObject final : public automation::Dispatch {
public:
    // The state is made in place: an application's ends its session when it goes.
    template <class... Args>
    explicit ServerObject(const ObjectType<State>& type, Args&&... args)
        : Dispatch(&type), type_(type), state_(std::forward<Args>(args)...) {}

    QString typeName() const override { return type_.name(); }
    automation::MemberId memberId(QStringView name) override { return type_.table().find(name); }
    // Running out of memory is a refusal like the others: no exception leaves
    // the server, which may sit behind COM.
    Reply invoke(automation::MemberId member, const Request& request) override {
        try {
            if (!type_.table().fits(member, request)) {
                Reply refused = type_.table().misfitReply(member, request);
                if (!refused.ok)
                    return refused;
            }
            if (state_.refuses())
                return replyFrom(state_.refusal());
            return type_.run(member, state_, request);
        } catch (const std::bad_alloc&) {
            return replyFrom(Status::outOfMemory());
        } catch (const std::system_error&) {
            // std::thread could not get the room for a thread.
            return replyFrom(Status::outOfMemory());
        }
    }

    State& state() { return state_; }

private:
    const ObjectType<State>& type_;
    State state_;
};

template <class State, class... Args>
automation::DispatchPtr makeObject(const ObjectType<State>& type, Args&&... args) {
    return std::make_shared<ServerObject<State>>(type, std::forward<Args>(args)...);
}

// The state of the objects of one application: its session, which refuses
// every request once the application quit.
struct SessionState {
    explicit SessionState(std::shared_ptr<Session> s) : session(std::move(s)) {}
    bool refuses() const;
    Status refusal() const;  // why it refuses

    std::shared_ptr<Session> session;
};

// The state of the objects that belong to one workbook (the workbook itself,
// its sheets, cells): they refuse every request once it is closed.
struct DocumentState {
    explicit DocumentState(std::shared_ptr<WorkbookDocument> d) : document(std::move(d)) {}
    // Asked before every request: inline.
    bool refuses() const { return document->isClosed(); }
    Status refusal() const;  // why it refuses

    std::shared_ptr<WorkbookDocument> document;
};

// The objects of the server, each described in its file. The application is
// made by newApplication() (spreadsheetserver.h).
automation::DispatchPtr newWorkbookCollection(std::shared_ptr<Session> session);
automation::DispatchPtr newWorkbook(std::shared_ptr<WorkbookDocument> document);
automation::DispatchPtr newSheetCollection(std::shared_ptr<WorkbookDocument> document);
// `index` counts the sheets from 0.
automation::DispatchPtr newWorksheet(std::shared_ptr<WorkbookDocument> document, int index);

}  // namespace harvelo::spreadsheet
