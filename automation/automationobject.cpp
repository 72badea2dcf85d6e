/*
 * Turns member texts and QVariant arguments into requests on a server object, and the replies into
 * values, sub-handles or noted failures. Preparing a request yields a member id and a filled
 * Request; the object's invoke() answers it with a Reply, which a callable given by the public
 * method then reads. Plain texts are resolved for each request, while a PreparedMember keeps its
 * resolution as long as the object's type key matches. A failed request is noted in the handle
 * that was asked, not in the one to be filled.
 */
#include "automation/automationobject.h"

#include "automation/serverregistry.h"
#include "common/messages.h"
#include "common/varianttext.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace harvelo::automation {

// Default-built and so invalid, which is how fill() tells an argument left out from one given.
const QVariant AutomationObject::kNoArgument;

AutomationObject::AutomationObject(const QString& progId, const ServerOptions& options)
    : origin_(progId) {
    QString why;
    object_ = ServerRegistry::create(progId, options, &why);
    // The first line is the person's; the rest (a code) only for those who debug.
    creationError_ = why.section(QLatin1Char('\n'), 0, 0);
    // replace() changes `why` itself, so the first line has to be taken before this: "A\nB" gives
    // the error "A" and the detail "A; B".
    creationDetail_ = why.replace(QLatin1Char('\n'), QLatin1String("; "));
    lastError_ = creationDetail_;
    lastReason_ = creationError_;
    if (!object_)
        lastFailure_ = harvelo::ErrorKind::ServerUnavailable;
}

AutomationObject::~AutomationObject() {
    // Each child detaches itself as it is deleted, which moves firstChild_ on and ends the loop.
    // Children thus let go of their server objects before this handle lets go of its own.
    while (firstChild_)
        delete firstChild_;
    detach();
}

// Adds at the head, so the newest child comes first. prevSibling_ is not set here: the handle must
// be in no list yet, as a new one is.
void AutomationObject::attachTo(AutomationObject* parent) {
    parent_ = parent;
    nextSibling_ = parent->firstChild_;
    if (nextSibling_)
        nextSibling_->prevSibling_ = this;
    parent->firstChild_ = this;
}

void AutomationObject::detach() {
    if (!parent_)
        return;
    // With no previous sibling this is the head of the list, so the parent's own pointer has to
    // move on instead.
    if (prevSibling_)
        prevSibling_->nextSibling_ = nextSibling_;
    else
        parent_->firstChild_ = nextSibling_;
    if (nextSibling_)
        nextSibling_->prevSibling_ = prevSibling_;
    parent_ = prevSibling_ = nextSibling_ = nullptr;
}

int AutomationObject::childCount() const {
    int count = 0;
    for (const AutomationObject* child = firstChild_; child; child = child->nextSibling_)
        ++count;
    return count;
}

void AutomationObject::fail(const char* member, const QString& why, harvelo::ErrorKind code,
                            const QString& reason) {
    // This arg() puts all three strings in at once, so a "%2" within the server's words stays as
    // it is.
    lastError_ = QStringLiteral("\"%1\" on %2: %3")
                     .arg(QString::fromLatin1(member ? member : ""),
                          object_ ? object_->typeName()
                                  : QStringLiteral("an empty \"%1\" object").arg(origin_),
                          why);
    lastFailure_ = code;
    lastReason_ = reason.isEmpty() ? why : reason;
}

// The path of every prepared request.
Q_ALWAYS_INLINE MemberId AutomationObject::prepare(PreparedMember& member,
                                                   const QVariant* const* args, int count,
                                                   Request& request) {
    // A null key never matches: a member not yet resolved, or an object that keeps its own ids,
    // goes to prepareAfresh().
    if (object_ && member.typeKey_ && member.typeKey_ == object_->memberTypeKey())
        return fill(member.resolution_, member.text_, args, count, request);
    return prepareAfresh(member, args, count, request);
}

Q_ALWAYS_INLINE MemberId AutomationObject::prepareOne(PreparedMember& member,
                                                      const QVariant* const* args,
                                                      Request& request) {
    // Here fill() would have nothing left to decide: the member takes an argument and the one
    // given holds a value, so the count is 1 and the kind is already known.
    if (object_ && member.typeKey_ && member.typeKey_ == object_->memberTypeKey() &&
        member.takesValue_ && args[0]->isValid()) {
        request.kind = member.kindWithValue_;
        request.member = harvelo::nonNullView(member.resolution_.name);
        request.arguments = args;
        request.argumentCount = 1;
        return member.resolution_.id;
    }
    // An empty value also ends up here, since it changes the kind: with no value to write, a bare
    // property name is read.
    return prepare(member, args, 1, request);
}

MemberId AutomationObject::prepareAfresh(PreparedMember& member, const QVariant* const* args,
                                         int count, Request& request) {
    const char* text = member.text_ ? member.text_ : "";
    if (!object_) {
        // Nothing was started: why is all a person needs.
        lastFailure_ = harvelo::ErrorKind::ServerUnavailable;
        lastReason_ = creationError_;
        lastError_ = QStringLiteral("\"%1\": %2").arg(QString::fromLatin1(text), creationDetail_);
        return kUnknownMember;
    }
    if (!member.parsed_.valid) {
        fail(text, QStringLiteral("not a member text"));
        return kUnknownMember;
    }
    // Kept in the member: the request names the member by a view of it.
    member.typeKey_ = nullptr;
    member.resolution_ = resolveMemberText(member.parsed_, *object_);
    const QString& name = member.resolution_.name;
    // The key is still null at this point, so a member that was not found is looked up again on
    // the next request.
    if (member.resolution_.id == kUnknownMember) {
        fail(text, QStringLiteral("no member \"%1\"").arg(name), harvelo::ErrorKind::NoSuchMember,
             Messages::tr("it has no member \"%1\"").arg(name));
        return kUnknownMember;
    }
    // What fill() decides for one argument that holds a value.
    member.takesValue_ = member.resolution_.maxArguments >= 1;
    // Has to agree with the switch in fill(): a value given to a Property or a Setter writes it,
    // and only a Method is called.
    member.kindWithValue_ = member.resolution_.form == MemberResolution::Form::Method
                                ? InvokeKind::Method
                                : InvokeKind::PropertyPut;
    // Null for objects that keep their own ids (COM's): asked again next time.
    member.typeKey_ = object_->memberTypeKey();
    // The key stays set even if fill() fails, as the resolution does not depend on the arguments.
    return fill(member.resolution_, text, args, count, request);
}

Q_ALWAYS_INLINE MemberId AutomationObject::fill(const MemberResolution& resolution,
                                                const char* member, const QVariant* const* args,
                                                int given, Request& request) {
    // Only the leading arguments that hold a value travel, and no more than
    // the member takes.
    const int most = std::min(given, resolution.maxArguments);
    int count = 0;
    // Stops at the first empty argument, and whatever follows it is dropped: for a member that
    // takes three, (5, empty, 7) sends one argument.
    while (count < most && args[count]->isValid())
        ++count;
    // The request borrows the array and the name, so the caller's arguments and `resolution` have
    // to stay in place until it has been sent.
    request.arguments = args;
    request.argumentCount = count;
    request.member = harvelo::nonNullView(resolution.name);
    switch (resolution.form) {
        case MemberResolution::Form::Method:
            request.kind = InvokeKind::Method;
            break;
        case MemberResolution::Form::Setter:
            // A Setter can only write, so unlike a Property it has no reading to fall back on.
            if (count == 0) {
                fail(member,
                     QStringLiteral("writing the property %1 needs a value").arg(request.member));
                return kUnknownMember;
            }
            request.kind = InvokeKind::PropertyPut;
            break;
        case MemberResolution::Form::Property:
            request.kind = count == 0 ? InvokeKind::PropertyGet : InvokeKind::PropertyPut;
            break;
    }
    return resolution.id;
}

// A refusal without a kind is noted as Internal: left at None, clearFailure() would find nothing
// to clear, and the message would outlast the next success.
void AutomationObject::refused(const Reply& reply, const char* member) {
    fail(member,
         reply.error().isEmpty() ? QStringLiteral("the server refused the request") : reply.error(),
         reply.code() == harvelo::ErrorKind::None ? harvelo::ErrorKind::Internal : reply.code(),
         reply.reason());
}

// The reply is made in place by the server and read where it was made: it
// is never copied or moved on the way.
template <class Read>
bool AutomationObject::send(const char* member, const QVariant* const (&args)[kMaxArguments],
                            Read read) {
    // A plain text is parsed and looked up for this request alone: the
    // requests a loop repeats are prepared members.
    PreparedMember prepared(member);
    Request request;
    // `prepared` holds the name that `request` views, so it must live until sendPrepared()
    // returns. Every argument slot is passed on, and fill() leaves out the empty ones.
    const MemberId id = prepareAfresh(prepared, args, kMaxArguments, request);
    return id != kUnknownMember && sendPrepared(prepared.text_, id, request, read);
}

template <class Read>
Q_ALWAYS_INLINE bool AutomationObject::sendPrepared(const char* member, MemberId id,
                                                    const Request& request, Read read) {
    // object_ is not checked here: callers come only with a known id, which preparing never gives
    // for an empty handle.
    Reply reply = object_->invoke(id, request);
    if (!reply.ok) {
        refused(reply, member);
        return false;
    }
    // Cleared before `read` runs, so that a failure noted by `read`, such as an answer that is not
    // an object, is kept.
    clearFailure();
    return read(reply);
}

QVariant AutomationObject::dynamicCall(const char* member, const QVariant& v1, const QVariant& v2,
                                       const QVariant& v3, const QVariant& v4, const QVariant& v5,
                                       const QVariant& v6, const QVariant& v7, const QVariant& v8) {
    const QVariant* const args[kMaxArguments] = {&v1, &v2, &v3, &v4, &v5, &v6, &v7, &v8};
    QVariant result;
    send(member, args, [&](Reply& reply) {
        // An object answer carries no plain value; a call that succeeded
        // without a value still reports success with a valid (true) result.
        if (reply.object || !reply.value || !reply.value->isValid())
            result = QVariant(true);
        else
            result = std::move(*reply.value);
        return true;
    });
    // Still invalid if the request was not sent or was refused, because the reader never ran.
    return result;
}

void AutomationObject::notAnObject(const char* member) {
    lastError_ = QStringLiteral("\"%1\" on %2: the answer is not an object")
                     .arg(QString::fromLatin1(member), object_->typeName());
    lastFailure_ = harvelo::ErrorKind::Internal;
    lastReason_ = QStringLiteral("the answer is not an object");
}

AutomationObject* AutomationObject::querySubObject(const char* member, const QVariant& v1,
                                                   const QVariant& v2, const QVariant& v3,
                                                   const QVariant& v4, const QVariant& v5,
                                                   const QVariant& v6, const QVariant& v7,
                                                   const QVariant& v8) {
    const QVariant* const args[kMaxArguments] = {&v1, &v2, &v3, &v4, &v5, &v6, &v7, &v8};
    // Held here until the answer is in, so a failed request deletes the new handle before it has
    // joined the list of children.
    std::unique_ptr<AutomationObject> handle(new AutomationObject);
    if (!send(member, args, [&](Reply& reply) { return holdsObject(reply, *handle, member); }))
        return nullptr;
    handle->attachTo(this);
    return handle.release();
}

bool AutomationObject::call(const char* member, const QVariant& v1, const QVariant& v2,
                            const QVariant& v3, const QVariant& v4, const QVariant& v5,
                            const QVariant& v6, const QVariant& v7, const QVariant& v8) {
    const QVariant* const args[kMaxArguments] = {&v1, &v2, &v3, &v4, &v5, &v6, &v7, &v8};
    // The reply is ignored: once the server has taken the request it counts as a success, whatever
    // the answer holds.
    return send(member, args, [](Reply&) { return true; });
}

bool AutomationObject::querySubObject(AutomationObject& handle, const char* member,
                                      const QVariant& v1, const QVariant& v2, const QVariant& v3,
                                      const QVariant& v4, const QVariant& v5, const QVariant& v6,
                                      const QVariant& v7, const QVariant& v8) {
    // Released before the request is sent, so a failure leaves `handle` empty, not holding the
    // previous answer. It must not be this very handle, which would lose the object the request
    // goes to.
    handle.release();
    const QVariant* const args[kMaxArguments] = {&v1, &v2, &v3, &v4, &v5, &v6, &v7, &v8};
    return send(member, args, [&](Reply& reply) { return holdsObject(reply, handle, member); });
}

// Where the object's type has a key, 1,000 calls with values look the member up once, and the
// other 999 compare keys. A member holds one resolution, so alternating between two types brings a
// lookup at each change.
bool AutomationObject::call(PreparedMember& member, const QVariant& value) {
    // One slot is enough: fill() is told of one argument and reads no further.
    const QVariant* const args[] = {&value};
    Request request;
    const MemberId id = prepareOne(member, args, request);
    return id != kUnknownMember &&
           sendPrepared(member.text_, id, request, [](Reply&) { return true; });
}

bool AutomationObject::querySubObject(AutomationObject& handle, PreparedMember& member,
                                      const QVariant& value) {
    handle.release();
    const QVariant* const args[] = {&value};
    Request request;
    const MemberId id = prepareOne(member, args, request);
    // A known id means the request can go out; `handle` is filled only if the reply brings an
    // object, and otherwise stays empty.
    return id != kUnknownMember && sendPrepared(member.text_, id, request, [&](Reply& reply) {
               return holdsObject(reply, handle, member.text_);
           });
}

}  // namespace harvelo::automation
