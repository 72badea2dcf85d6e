#pragma once

#include "common/errorkind.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace harvelo::automation {

// How a request reaches a server object's member.
enum class InvokeKind { Method, PropertyGet, PropertyPut };

constexpr int kMaxArguments = 8;

// A member's number on the objects of one type, from Dispatch::memberId().
using MemberId = int;
constexpr MemberId kUnknownMember = -1;

// One request as the server sees it. The arguments point into the caller's
// storage and are valid only during the call.
struct Request {
    InvokeKind kind = InvokeKind::Method;
    // The member's name as the caller wrote it, for messages and for servers
    // that pass requests on. A view, valid during the call.
    QStringView member;
    const QVariant* const* arguments = nullptr;
    int argumentCount = 0;

    const QVariant& argument(int index) const { return *arguments[index]; }
};

class Dispatch;
using DispatchPtr = std::shared_ptr<Dispatch>;

// A server's answer: a value, an object, or why it refused: the kind of
// failure (a request the server should not get is Internal), the short cause
// a person can read, and the whole message. A reply is made and dropped for
// every request, so what a success lacks costs nothing: no value, no words.
struct Reply {
    // Inline wherever a reply is dropped: a success holds nothing, and that
    // is three tests rather than a call.
    [[gnu::always_inline]] inline ~Reply() {}
    Reply() = default;
    Reply(Reply&&) = default;
    Reply& operator=(Reply&&) = default;
    Reply(const Reply&) = default;
    Reply& operator=(const Reply&) = default;

    bool ok = false;
    std::optional<QVariant> value;  // when the answer has one
    DispatchPtr object;             // when the answer is an object

    const QString& error() const { return refusal_ ? refusal_->error : noWords(); }
    harvelo::ErrorKind code() const { return refusal_ ? refusal_->code : harvelo::ErrorKind::None; }
    // Empty: the error is the reason.
    const QString& reason() const { return refusal_ ? refusal_->reason : noWords(); }

    static Reply success() {
        Reply reply;
        reply.ok = true;
        return reply;
    }
    static Reply success(QVariant v) {
        Reply reply;
        reply.ok = true;
        reply.value = std::move(v);
        return reply;
    }
    static Reply withObject(DispatchPtr o) {
        Reply reply;
        reply.ok = true;
        reply.object = std::move(o);
        return reply;
    }
    static Reply failure(QString why, harvelo::ErrorKind code = harvelo::ErrorKind::Internal,
                         QString reason = QString()) {
        Reply reply;
        reply.refusal_ =
            std::make_shared<const Refusal>(Refusal{std::move(why), code, std::move(reason)});
        return reply;
    }

private:
    struct Refusal {
        QString error;
        harvelo::ErrorKind code;
        QString reason;
    };
    static const QString& noWords() {
        static const QString none;
        return none;
    }

    std::shared_ptr<const Refusal> refusal_;
};

// An object of an automation server. A caller asks for a member's id by
// name once and then sends requests by id, as COM clients do: a request
// costs no name lookup.
class Dispatch {
public:
    virtual ~Dispatch() = default;
    // A short name for messages, such as "Worksheet".
    virtual QString typeName() const = 0;
    // Objects that give the same key answer to the same ids, so an id asked
    // of one holds for all; the key lives as long as the program (a type's
    // description). Null: the ids hold for this object only. Asked before
    // every request, so it is a plain value, set when the object is made.
    const void* memberTypeKey() const { return memberTypeKey_; }
    // The id of the member `name`, ignoring letter case, or kUnknownMember.
    virtual MemberId memberId(QStringView name) = 0;
    // `request.member` names the member `member` is the id of.
    virtual Reply invoke(MemberId member, const Request& request) = 0;

protected:
    Dispatch() = default;
    explicit Dispatch(const void* memberTypeKey) : memberTypeKey_(memberTypeKey) {}

private:
    const void* memberTypeKey_ = nullptr;
};

}  // namespace harvelo::automation
