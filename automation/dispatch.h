#pragma once

#include "common/failurecode.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace automation {

// How a request reaches a server object's member.
enum class InvokeKind { Method, PropertyGet, PropertyPut };

constexpr int kMaxArguments = 8;

// One request as the server sees it. The arguments point into the caller's
// storage and are valid only during the call.
struct Request {
    InvokeKind kind = InvokeKind::Method;
    // As the caller wrote it; servers match it ignoring letter case. A view,
    // valid during the call: copying a shared string twice per cell showed.
    QStringView member;
    const QVariant* const* arguments = nullptr;
    int argumentCount = 0;

    const QVariant& argument(int index) const { return *arguments[index]; }
};

class Dispatch;
using DispatchPtr = std::shared_ptr<Dispatch>;

// A server's answer: a value, an object, or why it refused: the kind of
// failure (a request the server should not get is Internal), the short cause
// a person can read, and the whole message.
struct Reply {
    bool ok = false;
    QVariant value;
    DispatchPtr object;
    QString error;
    harvelo::FailureCode code = harvelo::FailureCode::None;
    QString reason;  // empty: the error is the reason

    static Reply success(QVariant v = QVariant()) {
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
    static Reply failure(QString why, harvelo::FailureCode code = harvelo::FailureCode::Internal,
                         QString reason = QString()) {
        Reply reply;
        reply.error = std::move(why);
        reply.code = code;
        reply.reason = std::move(reason);
        return reply;
    }
};

// An object of an automation server: it names its members and answers requests.
class Dispatch {
public:
    virtual ~Dispatch() = default;
    // A short name for messages, such as "Worksheet".
    virtual QString typeName() const = 0;
    // Whether the object has a member of that name, ignoring letter case.
    virtual bool hasMember(const QString& name) const = 0;
    virtual Reply invoke(const Request& request) = 0;
};

}  // namespace automation
