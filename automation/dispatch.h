#pragma once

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

// A server's answer: a value, an object, or the reason it refused.
struct Reply {
    bool ok = false;
    QVariant value;
    DispatchPtr object;
    QString error;

    static Reply success(QVariant v = QVariant()) { return {true, std::move(v), nullptr, {}}; }
    static Reply withObject(DispatchPtr o) { return {true, QVariant(), std::move(o), {}}; }
    static Reply failure(QString why) { return {false, QVariant(), nullptr, std::move(why)}; }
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
