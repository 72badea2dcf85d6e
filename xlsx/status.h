#pragma once

#include "common/errorkind.h"

#include <QString>

#include <memory>
#include <utility>

namespace harvelo::xlsx {

using harvelo::ErrorKind;

// The outcome of a step on the spreadsheet side: done, or a failure with its
// kind (a code a program can act on), its reason (the short cause a person
// can read: the system's "No space left on device", or "the folder "x" does
// not exist") and its message (the whole story: where the step failed, which
// file, and the reason). Marked [[nodiscard]] so that a failure cannot be
// dropped silently.
class [[nodiscard]] Status {
public:
    Status() = default;
    // Without a reason, the message is the reason.
    static Status failure(ErrorKind code, QString message, QString reason = QString()) {
        Status status;
        status.code_ = code == ErrorKind::None ? ErrorKind::Internal : code;
        auto words = std::make_shared<Words>();
        words->message = message.isEmpty() ? QStringLiteral("unknown error") : std::move(message);
        words->reason = reason.isEmpty() ? words->message : std::move(reason);
        status.words_ = std::move(words);
        return status;
    }
    // Memory ran out (std::bad_alloc), or the room for a thread did: a
    // failure like a full disk, so that no thread ends the process.
    // Made once, so that reporting it allocates nothing.
    static Status outOfMemory() {
        static const Status status =
            failure(ErrorKind::OutOfMemory, QStringLiteral("not enough memory"));
        return status;
    }
    // A request the writer or the server should not get (the caller's fault
    // or ours, never the user's).
    static Status failure(QString message) {
        return failure(ErrorKind::Internal, std::move(message));
    }

    bool ok() const { return code_ == ErrorKind::None; }
    ErrorKind code() const { return code_; }
    const QString& message() const { return words_ ? words_->message : noWords(); }
    const QString& reason() const { return words_ ? words_->reason : noWords(); }

    // The same failure, its message with a prefix ("cannot save \"x\": " + message).
    Status prefixed(const QString& prefix) const {
        if (ok())
            return *this;
        return failure(code_, prefix + message(), reason());
    }

private:
    // A failure's words live apart: a success, which every cell of a
    // conversion returns through several calls, is then a kind and a null
    // pointer to make, pass and drop.
    struct Words {
        QString message;
        QString reason;
    };
    static const QString& noWords() {
        static const QString none;
        return none;
    }

    ErrorKind code_ = ErrorKind::None;
    std::shared_ptr<const Words> words_;
};

}  // namespace harvelo::xlsx
