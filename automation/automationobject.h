#pragma once

#include "automation/dispatch.h"
#include "automation/membertext.h"
#include "automation/serverregistry.h"

#include <QString>
#include <QVariant>

namespace harvelo::automation {

// A member text a loop sends again and again, parsed once when it is made.
// On its first request it is looked up on the object it goes to, and then,
// while it goes to objects of that type (Dispatch::memberTypeKey()), sent by
// its id with no lookup, as a COM client asks for ids once. On objects that
// keep their own ids it is looked up on every request. (The figures below
// are bench/cellcost's, the converting thread's instructions a cell.)
class PreparedMember {
public:
    // `text` is kept, not copied: a literal, as callers write them.
    explicit PreparedMember(const char* text) : text_(text), parsed_(parseMemberText(text)) {}

private:
    friend class AutomationObject;
    const char* text_;
    // Parsed once: parsed each request too, a cell cost 3,327 instructions, not 1,575.
    MemberText parsed_;
    // Resolved once a type: looked up each request, a cell cost 1,575 instructions, not 1,005.
    // `typeKey_`: the type `resolution_` holds for, null until one that shares its ids is reached.
    const void* typeKey_ = nullptr;
    MemberResolution resolution_;
    // How a request of one argument that holds a value goes, worked out with
    // the resolution: such a request then takes no decisions of fill().
    bool takesValue_ = false;
    InvokeKind kindWithValue_ = InvokeKind::Method;
};

// The container side of automation: a handle on a server object, created from
// a programmatic identifier or handed out by another handle's querySubObject.
// A handle owns the sub-objects requested from it and deletes them with itself;
// deleting a sub-object earlier detaches it from its owner. A loop that asks
// for an object again and again can instead keep one handle of its own and
// have each answer put into it (querySubObject(handle, …)).
//
// A handle whose server could not be started holds nothing: every request on it
// fails. A failed request returns an invalid QVariant (or no sub-object) and
// leaves its message in lastError() (the request, the object and the
// server's words), its kind in lastFailure() and the server's short cause in
// lastReason(); a successful one clears them.
class AutomationObject {
public:
    // The value of an argument left out. One shared empty value, so that a
    // request with one argument does not build and destroy seven others.
    static const QVariant& noArgument() { return kNoArgument; }

    explicit AutomationObject(const QString& progId, const ServerOptions& options = {});
    // An empty handle, to be filled by querySubObject(handle, …).
    AutomationObject() = default;
    ~AutomationObject();

    AutomationObject(const AutomationObject&) = delete;
    AutomationObject& operator=(const AutomationObject&) = delete;

    bool isNull() const { return !object_; }
    // What answered: the program an installed server was started as, or the
    // type of an in-process object; empty when nothing did.
    QString typeName() const { return object_ ? object_->typeName() : QString(); }
    AutomationObject* parent() const { return parent_; }
    int childCount() const;
    const QString& lastError() const { return lastError_; }
    harvelo::ErrorKind lastFailure() const { return lastFailure_; }
    const QString& lastReason() const { return lastReason_; }

    // Member text rules: "Name(params)" calls Name with at most as many
    // arguments as params lists; a bare "Name" without arguments reads the
    // property Name; "SetName(...)" where the object has no member SetName
    // writes the property Name. Only the leading arguments that hold a value
    // are sent.
    QVariant dynamicCall(const char* member, const QVariant& v1 = noArgument(),
                         const QVariant& v2 = noArgument(), const QVariant& v3 = noArgument(),
                         const QVariant& v4 = noArgument(), const QVariant& v5 = noArgument(),
                         const QVariant& v6 = noArgument(), const QVariant& v7 = noArgument(),
                         const QVariant& v8 = noArgument());

    // The same request for a caller that needs to know only whether it
    // succeeded: as dynamicCall(…).isValid(), without building the value.
    bool call(const char* member, const QVariant& v1 = noArgument(),
              const QVariant& v2 = noArgument(), const QVariant& v3 = noArgument(),
              const QVariant& v4 = noArgument(), const QVariant& v5 = noArgument(),
              const QVariant& v6 = noArgument(), const QVariant& v7 = noArgument(),
              const QVariant& v8 = noArgument());

    // The same request, expecting an object: a new handle owned by this one,
    // or null when the request failed or the answer is not an object.
    AutomationObject* querySubObject(
        const char* member, const QVariant& v1 = noArgument(), const QVariant& v2 = noArgument(),
        const QVariant& v3 = noArgument(), const QVariant& v4 = noArgument(),
        const QVariant& v5 = noArgument(), const QVariant& v6 = noArgument(),
        const QVariant& v7 = noArgument(), const QVariant& v8 = noArgument());

    // The same request, its answer held by `handle` (the caller's, owned by
    // no handle) in place of a new handle: a handle reused from request to
    // request costs no allocation, and the server sees each object it hands
    // out released as soon as the handle lets go of it (release(), the next
    // request into it, or its end). False when the request failed or the
    // answer is not an object, with the failure left here as above.
    bool querySubObject(AutomationObject& handle, const char* member,
                        const QVariant& v1 = noArgument(), const QVariant& v2 = noArgument(),
                        const QVariant& v3 = noArgument(), const QVariant& v4 = noArgument(),
                        const QVariant& v5 = noArgument(), const QVariant& v6 = noArgument(),
                        const QVariant& v7 = noArgument(), const QVariant& v8 = noArgument());
    // The same two requests for a prepared member and exactly one argument:
    // the shape of a request sent once a cell.
    bool call(PreparedMember& member, const QVariant& value);
    bool querySubObject(AutomationObject& handle, PreparedMember& member, const QVariant& value);

    // Lets go of the server object this handle holds; the handle stays, empty,
    // for the next querySubObject(handle, …).
    void release() {
        object_.reset();
        clearFailure();
    }

private:
    static const QVariant kNoArgument;

    void attachTo(AutomationObject* parent);
    void detach();
    // Resolves `member` for this object and fills in `request`: its kind, the
    // member's name and the leading arguments of `args` (`count` of them)
    // that hold a value. The member's id, or kUnknownMember with the failure
    // noted when nothing can be sent.
    MemberId prepare(PreparedMember& member, const QVariant* const* args, int count,
                     Request& request);
    // prepare() for exactly one argument, the request of every cell.
    MemberId prepareOne(PreparedMember& member, const QVariant* const* args, Request& request);
    // The same for a member not yet resolved for this object's type.
    MemberId prepareAfresh(PreparedMember& member, const QVariant* const* args, int count,
                           Request& request);
    // The part of prepare() that follows the member's resolution.
    MemberId fill(const MemberResolution& resolution, const char* member,
                  const QVariant* const* args, int count, Request& request);
    // Notes why the server refused the request.
    void refused(const Reply& reply, const char* member);
    // Sends the request and hands the server's reply to `read` when it was
    // taken; false when it was not sent, refused or `read` finds it wanting.
    template <class Read>
    bool send(const char* member, const QVariant* const (&args)[kMaxArguments], Read read);
    // Sends a prepared request and hands the reply to `read`, as above.
    template <class Read>
    bool sendPrepared(const char* member, MemberId id, const Request& request, Read read);
    // Moves the object of `reply` into `handle`; false, with the failure
    // noted here, when the answer is not an object.
    bool holdsObject(Reply& reply, AutomationObject& handle, const char* member) {
        if (!reply.object) {
            notAnObject(member);
            return false;
        }
        handle.object_ = std::move(reply.object);
        return true;
    }
    void notAnObject(const char* member);
    void fail(const char* member, const QString& why,
              harvelo::ErrorKind code = harvelo::ErrorKind::Internal,
              const QString& reason = QString());
    void clearFailure() {
        // Usually there is nothing to clear: every failure noted has a kind.
        if (lastFailure_ == harvelo::ErrorKind::None)
            return;
        lastError_.clear();
        lastFailure_ = harvelo::ErrorKind::None;
        lastReason_.clear();
    }

    DispatchPtr object_;
    // The identifier a top-level handle was created from, for messages; a
    // sub-object always holds an object and never needs it.
    QString origin_;
    QString creationError_;   // why nothing was started, for a person
    QString creationDetail_;  // the same with what only those who debug need
    QString lastError_;
    harvelo::ErrorKind lastFailure_ = harvelo::ErrorKind::None;
    QString lastReason_;
    AutomationObject* parent_ = nullptr;
    // Children form an intrusive list so that a sub-object is released in O(1).
    AutomationObject* firstChild_ = nullptr;
    AutomationObject* prevSibling_ = nullptr;
    AutomationObject* nextSibling_ = nullptr;
};

}  // namespace harvelo::automation
