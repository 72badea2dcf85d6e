#include "automationobject.h"

#include "membertext.h"
#include "serverregistry.h"

#include "common/messages.h"

#include <QMutex>

using harvelo::Messages;

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace automation {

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

// Which member of an object a member text reaches: "SetName" writes the
// property Name when the object has no member SetName.
struct Resolution {
    MemberId id = kUnknownMember;
    bool setter = false;
    QString name;  // the member the request goes to
};

Resolution resolve(const MemberText& text, Dispatch& object) {
    Resolution resolution;
    resolution.name = text.name;
    resolution.id = object.memberId(text.name);
    if (resolution.id == kUnknownMember && !text.setterProperty.isEmpty()) {
        resolution.setter = true;
        resolution.name = text.setterProperty;
        resolution.id = object.memberId(text.setterProperty);
    }
    return resolution;
}

// A member text resolved for one type of object, kept for the process's
// life like the parsed texts.
struct ResolvedText {
    std::string text;
    const void* typeKey;
    const MemberText* parsed;
    Resolution resolution;
};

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

// The member text resolved for objects of `typeKey`, asked of the object once
// per type and remembered per thread as parsedMemberText() does.
const ResolvedText& resolvedMemberText(const char* text, const void* typeKey, Dispatch& object) {
    struct Entry {
        const char* address;
        const void* typeKey;
        const ResolvedText* resolved;
    };
    constexpr int kSize = 8;
    thread_local Entry cache[kSize] = {};
    for (int i = 0; i < kSize; ++i) {
        const Entry entry = cache[i];
        if (entry.address == text && entry.typeKey == typeKey &&
            std::strcmp(entry.resolved->text.c_str(), text) == 0) {
            // A hit moves one place forward, so the texts of a loop end up
            // first, ahead of those that opened the workbook.
            if (i > 0)
                std::swap(cache[i], cache[i - 1]);
            return *entry.resolved;
        }
    }
    const ResolvedText& resolved = internedResolution(text, typeKey, object);
    // A new text goes first; the others move back and the last one leaves.
    std::move_backward(cache, cache + kSize - 1, cache + kSize);
    cache[0] = {text, typeKey, &resolved};
    return resolved;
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

AutomationObject::AutomationObject(DispatchPtr object, AutomationObject* parent)
    : object_(std::move(object)) {
    attachTo(parent);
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

Reply AutomationObject::request(const char* member, const QVariant* const (&args)[kMaxArguments]) {
    const auto fail = [&](const QString& why,
                          harvelo::ErrorKind code = harvelo::ErrorKind::Internal,
                          const QString& reason = QString()) {
        lastError_ = QStringLiteral("\"%1\" on %2: %3")
                         .arg(QString::fromLatin1(member ? member : ""),
                              object_ ? object_->typeName()
                                      : QStringLiteral("an empty \"%1\" object").arg(origin_),
                              why);
        lastFailure_ = code;
        lastReason_ = reason.isEmpty() ? why : reason;
        return Reply::failure(lastError_, code, lastReason_);
    };
    if (!object_) {
        // Nothing was started: why is all a person needs.
        lastFailure_ = harvelo::ErrorKind::ServerUnavailable;
        lastReason_ = creationError_;
        lastError_ = QStringLiteral("\"%1\": %2")
                         .arg(QString::fromLatin1(member ? member : ""), creationDetail_);
        return Reply::failure(lastError_, lastFailure_, lastReason_);
    }
    if (!member)
        member = "";
    // Objects that share their ids are resolved once per type; the others
    // (COM objects, which remember their ids themselves) on every request.
    const MemberText* text;
    Resolution ownResolution;
    const Resolution* resolution = &ownResolution;
    if (const void* typeKey = object_->memberTypeKey()) {
        const ResolvedText& resolved = resolvedMemberText(member, typeKey, *object_);
        text = resolved.parsed;
        resolution = &resolved.resolution;
    } else {
        text = &parsedMemberText(member);
        if (text->valid)
            ownResolution = resolve(*text, *object_);
    }
    if (!text->valid)
        return fail(QStringLiteral("not a member text"));
    if (resolution->id == kUnknownMember)
        return fail(QStringLiteral("no member \"%1\"").arg(resolution->name),
                    harvelo::ErrorKind::NoSuchMember,
                    Messages::tr("it has no member \"%1\"").arg(resolution->name));

    // Only the leading arguments that hold a value travel, and no more than
    // the member text lists.
    int count = 0;
    while (count < kMaxArguments && args[count]->isValid())
        ++count;
    if (text->hasParentheses && count > text->listedArguments)
        count = text->listedArguments;

    Request request;
    request.arguments = args;
    request.argumentCount = count;
    request.member = resolution->name;
    if (resolution->setter) {
        request.kind = InvokeKind::PropertyPut;
        if (count < 1)
            return fail(
                QStringLiteral("writing the property %1 needs a value").arg(request.member));
        request.argumentCount = 1;
    } else if (text->hasParentheses) {
        request.kind = InvokeKind::Method;
    } else if (count == 0) {
        request.kind = InvokeKind::PropertyGet;
    } else {
        request.kind = InvokeKind::PropertyPut;
        request.argumentCount = 1;
    }

    Reply reply = object_->invoke(resolution->id, request);
    if (!reply.ok)
        return fail(
            reply.error.isEmpty() ? QStringLiteral("the server refused the request") : reply.error,
            reply.code == harvelo::ErrorKind::None ? harvelo::ErrorKind::Internal : reply.code,
            reply.reason);
    lastError_.clear();
    lastFailure_ = harvelo::ErrorKind::None;
    lastReason_.clear();
    return reply;
}

QVariant AutomationObject::dynamicCall(const char* member, const QVariant& v1, const QVariant& v2,
                                       const QVariant& v3, const QVariant& v4, const QVariant& v5,
                                       const QVariant& v6, const QVariant& v7, const QVariant& v8) {
    const QVariant* const args[kMaxArguments] = {&v1, &v2, &v3, &v4, &v5, &v6, &v7, &v8};
    Reply reply = request(member, args);
    if (!reply.ok)
        return QVariant();
    // An object answer carries no plain value; a call that succeeded without
    // a value still reports success with a valid (true) result.
    if (reply.object || !reply.value.isValid())
        return QVariant(true);
    return reply.value;
}

AutomationObject* AutomationObject::querySubObject(const char* member, const QVariant& v1,
                                                   const QVariant& v2, const QVariant& v3,
                                                   const QVariant& v4, const QVariant& v5,
                                                   const QVariant& v6, const QVariant& v7,
                                                   const QVariant& v8) {
    const QVariant* const args[kMaxArguments] = {&v1, &v2, &v3, &v4, &v5, &v6, &v7, &v8};
    Reply reply = request(member, args);
    if (!reply.ok)
        return nullptr;
    if (!reply.object) {
        lastError_ = QStringLiteral("\"%1\" on %2: the answer is not an object")
                         .arg(QString::fromLatin1(member), object_->typeName());
        lastFailure_ = harvelo::ErrorKind::Internal;
        lastReason_ = QStringLiteral("the answer is not an object");
        return nullptr;
    }
    return new AutomationObject(std::move(reply.object), this);
}

}  // namespace automation
