#pragma once

#include <QString>

#include <utility>

namespace xlsx {

// The outcome of a step on the spreadsheet side: done, or a message a person
// can act on. Marked [[nodiscard]] so that a failure cannot be dropped silently.
class [[nodiscard]] Status {
public:
    Status() = default;
    static Status failure(QString message) {
        Status status;
        status.message_ = message.isEmpty() ? QStringLiteral("unknown error") : std::move(message);
        return status;
    }

    bool ok() const { return message_.isNull(); }
    const QString& message() const { return message_; }

    // The same failure with a prefix ("cannot save \"x\": " + message).
    Status prefixed(const QString& prefix) const {
        return ok() ? *this : failure(prefix + message_);
    }

private:
    QString message_;  // null when done
};

}  // namespace xlsx
