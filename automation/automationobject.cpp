#include "automationobject.h"

#include "membertext.h"
#include "serverregistry.h"

#include "common/messages.h"
#include "common/varianttext.h"

#include <QMutex>

using harvelo::Messages;

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace automation {

const QVariant AutomationObject::kNoArgument;

// Which member of an object a member text reaches, and how: "Name(params)"
// calls it with at most as many arguments as params lists; "SetName(...)"
// writes the property Name when the object has no member SetName; a bare
// "Name" reads the property without arguments and writes it with one.
struct Resolution {
    enum class Form { Method, Setter, Property };

    MemberId id = kUnknownMember;
    QString name;  // the member the request goes to
    Form form = Form::Property;
    int maxArguments = 0;  // how many arguments travel at most
};

namespace {

// Every member text ever parsed, kept for the process's life: callers write
// them as literals, so there are a handful.
struct ParsedText {
    std::string text;
    MemberText parsed;
};

const ParsedText& internedMemberText(const char* text) {
    static QMutex mutex;
    static std::unordered_map<std::string, std::unique_ptr<ParsedText>> table;
    QMutexLocker lock(&mutex);
    std::unique_ptr<ParsedText>& slot = table[text];
    if (!slot)
        slot.reset(new ParsedText{text, parseMemberText(text)});
    return *slot;
}

// Callers repeat a handful of member texts millions of times, usually from
// the same string literal; each thread remembers the last few without a lock.
// A hit on the same address is still checked by content, so a reused buffer
// cannot fool it. The entries are plain pointers: a thread-local that needs
// a destructor kept MinGW programs under Wine from ending once a worker
// thread had used it.
const MemberText& parsedMemberText(const char* text) {
    struct Entry {
        const char* address;
        const ParsedText* parsed;
    };
    constexpr int kSize = 8;
    thread_local Entry cache[kSize] = {};
    thread_local int next = 0;
    for (const Entry& entry : cache) {
        if (entry.address == text && entry.parsed->text == text)
            return entry.parsed->parsed;
    }
    const ParsedText& parsed = internedMemberText(text);
    cache[next] = {text, &parsed};
    next = (next + 1) % kSize;
    return parsed.parsed;
}

Resolution resolve(const MemberText& text, Dispatch& object) {
    Resolution resolution;
    resolution.name = text.name;
    resolution.id = object.memberId(text.name);
    resolution.form = text.hasParentheses ? Resolution::Form::Method : Resolution::Form::Property;
    if (resolution.id == kUnknownMember && !text.setterProperty.isEmpty()) {
        resolution.form = Resolution::Form::Setter;
        resolution.name = text.setterProperty;
        resolution.id = object.memberId(text.setterProperty);
    }
    const int listed = text.hasParentheses ? text.listedArguments : kMaxArguments;
    resolution.maxArguments =
        std::min(listed, resolution.form == Resolution::Form::Method ? kMaxArguments : 1);
    return resolution;
}

}  // namespace

// A member text resolved for one type of object, kept for the process's
// life like the parsed texts.
struct ResolvedText {
    std::string text;
    const void* typeKey;
    const MemberText* parsed;
    Resolution resolution;
};

namespace {

// The member text resolved for objects of `typeKey`, asked of the object once
// per type.
const ResolvedText& internedResolution(const char* text, const void* typeKey, Dispatch& object) {
    static QMutex mutex;
    static std::map<std::pair<std::string, const void*>, std::unique_ptr<ResolvedText>> table;
    const MemberText& parsed = internedMemberText(text).parsed;
    QMutexLocker lock(&mutex);
    std::unique_ptr<ResolvedText>& slot = table[{text, typeKey}];
    if (!slot) {
        slot.reset(new ResolvedText{text, typeKey, &parsed,
                                    parsed.valid ? resolve(parsed, object) : Resolution()});
    }
    return *slot;
}

}  // namespace

AutomationObject::AutomationObject(const QString& progId, const ServerOptions& options)
    : origin_(progId) {
    QString why;
    object_ = ServerRegistry::create(progId, options, &why);
    // The first line is the person's; the rest (a code) only for those who debug.
    creationError_ = why.section(QLatin1Char('\n'), 0, 0);
    creationDetail_ = why.replace(QLatin1Char('\n'), QLatin1String("; "));
    lastError_ = creationDetail_;
    lastReason_ = creationError_;
    if (!object_)
        lastFailure_ = harvelo::ErrorKind::ServerUnavailable;
}

AutomationObject::~AutomationObject() {
    while (firstChild_)
        delete firstChild_;
    detach();
}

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
    lastError_ = QStringLiteral("\"%1\" on %2: %3")
                     .arg(QString::fromLatin1(member ? member : ""),
                          object_ ? object_->typeName()
                                  : QStringLiteral("an empty \"%1\" object").arg(origin_),
                          why);
    lastFailure_ = code;
    lastReason_ = reason.isEmpty() ? why : reason;
}

// The path of every request: inlined into the three ways to send one.
Q_ALWAYS_INLINE MemberId AutomationObject::prepare(const char* member,
                                                   const QVariant* const (&args)[kMaxArguments],
                                                   Request& request) {
    // A handle in a loop sends the same text to objects of one type again
    // and again. A hit on the same address is still checked by content, so a
    // reused buffer cannot fool it.
    if (object_ && lastResolved_ && lastText_ == member &&
        lastResolved_->typeKey == object_->memberTypeKey() &&
        std::strcmp(lastResolved_->text.c_str(), member) == 0)
        return fill(lastResolved_->resolution, member, args, kMaxArguments, request);
    return prepareAfresh(member, args, request);
}

Q_ALWAYS_INLINE MemberId AutomationObject::prepare(Member& member, const QVariant* const* args,
                                                   int count, Request& request) {
    if (object_ && member.resolved_ && member.resolved_->typeKey == object_->memberTypeKey())
        return fill(member.resolved_->resolution, member.text_, args, count, request);
    // The first request, another type of object, or one that keeps its own
    // ids: resolved as a plain text is, and remembered when the type allows.
    const QVariant* all[kMaxArguments];
    for (int i = 0; i < kMaxArguments; ++i)
        all[i] = i < count ? args[i] : &kNoArgument;
    const MemberId id = prepareAfresh(member.text_, all, request);
    if (id != kUnknownMember && lastText_ == member.text_)
        member.resolved_ = lastResolved_;
    // The request must point at the caller's arguments, not at `all`.
    request.arguments = args;
    return id;
}

MemberId AutomationObject::prepareAfresh(const char* member,
                                         const QVariant* const (&args)[kMaxArguments],
                                         Request& request) {
    if (!object_) {
        // Nothing was started: why is all a person needs.
        lastFailure_ = harvelo::ErrorKind::ServerUnavailable;
        lastReason_ = creationError_;
        lastError_ = QStringLiteral("\"%1\": %2")
                         .arg(QString::fromLatin1(member ? member : ""), creationDetail_);
        return kUnknownMember;
    }
    if (!member)
        member = "";
    // Objects that share their ids are resolved once per type; the others
    // (COM objects, which remember their ids themselves) on every request.
    const MemberText* text;
    const Resolution* resolution;
    const ResolvedText* interned = nullptr;
    std::optional<Resolution> ownResolution;
    if (const void* typeKey = object_->memberTypeKey()) {
        interned = &internedResolution(member, typeKey, *object_);
        text = interned->parsed;
        resolution = &interned->resolution;
    } else {
        text = &parsedMemberText(member);
        resolution = &ownResolution.emplace(text->valid ? resolve(*text, *object_) : Resolution());
    }
    if (!text->valid) {
        fail(member, QStringLiteral("not a member text"));
        return kUnknownMember;
    }
    if (resolution->id == kUnknownMember) {
        fail(member, QStringLiteral("no member \"%1\"").arg(resolution->name),
             harvelo::ErrorKind::NoSuchMember,
             Messages::tr("it has no member \"%1\"").arg(resolution->name));
        return kUnknownMember;
    }
    if (interned) {
        lastText_ = member;
        lastResolved_ = interned;
    }
    return fill(*resolution, member, args, kMaxArguments, request);
}

Q_ALWAYS_INLINE MemberId AutomationObject::fill(const Resolution& resolution, const char* member,
                                                const QVariant* const* args, int given,
                                                Request& request) {
    // Only the leading arguments that hold a value travel, and no more than
    // the member takes.
    const int most = std::min(given, resolution.maxArguments);
    int count = 0;
    while (count < most && args[count]->isValid())
        ++count;
    request.arguments = args;
    request.argumentCount = count;
    request.member = harvelo::viewOf(resolution.name);
    switch (resolution.form) {
        case Resolution::Form::Method:
            request.kind = InvokeKind::Method;
            break;
        case Resolution::Form::Setter:
            if (count == 0) {
                fail(member,
                     QStringLiteral("writing the property %1 needs a value").arg(request.member));
                return kUnknownMember;
            }
            request.kind = InvokeKind::PropertyPut;
            break;
        case Resolution::Form::Property:
            request.kind = count == 0 ? InvokeKind::PropertyGet : InvokeKind::PropertyPut;
            break;
    }
    return resolution.id;
}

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
    Request request;
    const MemberId id = prepare(member, args, request);
    return id != kUnknownMember && sendPrepared(member, id, request, read);
}

template <class Read>
Q_ALWAYS_INLINE bool AutomationObject::sendPrepared(const char* member, MemberId id,
                                                    const Request& request, Read read) {
    Reply reply = object_->invoke(id, request);
    if (!reply.ok) {
        refused(reply, member);
        return false;
    }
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
    return send(member, args, [](Reply&) { return true; });
}

bool AutomationObject::querySubObject(AutomationObject& handle, const char* member,
                                      const QVariant& v1, const QVariant& v2, const QVariant& v3,
                                      const QVariant& v4, const QVariant& v5, const QVariant& v6,
                                      const QVariant& v7, const QVariant& v8) {
    handle.release();
    const QVariant* const args[kMaxArguments] = {&v1, &v2, &v3, &v4, &v5, &v6, &v7, &v8};
    return send(member, args, [&](Reply& reply) { return holdsObject(reply, handle, member); });
}

bool AutomationObject::call(Member& member, const QVariant& value) {
    const QVariant* const args[] = {&value};
    Request request;
    const MemberId id = prepare(member, args, 1, request);
    return id != kUnknownMember &&
           sendPrepared(member.text_, id, request, [](Reply&) { return true; });
}

bool AutomationObject::querySubObject(AutomationObject& handle, Member& member,
                                      const QVariant& value) {
    handle.release();
    const QVariant* const args[] = {&value};
    Request request;
    const MemberId id = prepare(member, args, 1, request);
    return id != kUnknownMember && sendPrepared(member.text_, id, request, [&](Reply& reply) {
               return holdsObject(reply, handle, member.text_);
           });
}

}  // namespace automation
