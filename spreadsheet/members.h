#pragma once

#include "automation/dispatch.h"
#include "common/varianttext.h"

#include <QLatin1String>
#include <QString>
#include <QVariant>

#include <vector>

namespace harvelo::spreadsheet {

// How a member can be reached.
enum MemberAccess : quint8 {
    Get = 1,   // a property that can be read
    Put = 2,   // a property that can be written
    Call = 4,  // a method
};

struct MemberSpec {
    QLatin1String name;
    quint8 access;
    quint8 minArguments;  // for methods
    quint8 maxArguments;
};

// The members of one type of object, each reached by its row number.
class MemberTable {
public:
    explicit MemberTable(std::vector<MemberSpec> members)
        : members_(std::move(members)), count_(int(members_.size())) {}

    // The row of the member `name`, ignoring letter case, or -1.
    int find(QStringView name) const;
    // The answer to a request that does not plainly fit the member in `row`:
    // the refusal saying why (a way of access the member lacks, a wrong
    // number of arguments), or a success when the member takes it after all:
    // as automation servers do, reading a method that needs no arguments
    // calls it, and calling a property without arguments reads it. Out of
    // line, so that the usual path holds no message to destroy.
    automation::Reply misfitReply(int row, const automation::Request& request) const;
    // Whether the request plainly fits, the usual case: then there is no
    // need to ask misfitReply().
    bool fits(int row, const automation::Request& request) const {
        return row >= 0 && row < count_ && fits(members_[size_t(row)], request);
    }

private:
    static bool fits(const MemberSpec& spec, const automation::Request& request) {
        switch (request.kind) {
            case automation::InvokeKind::PropertyPut:
                return spec.access & Put;
            case automation::InvokeKind::PropertyGet:
                return spec.access & Get;
            case automation::InvokeKind::Method:
                return (spec.access & Call) && request.argumentCount >= spec.minArguments &&
                       request.argumentCount <= spec.maxArguments;
        }
        return false;
    }
    QString misfitMessage(int row, const automation::Request& request) const;

    std::vector<MemberSpec> members_;
    int count_;
};

// Whether a value holds one of QVariant's integer types, signed or not.
bool isInteger(const QVariant& value);

// Arguments, converted the way automation servers coerce them; each returns
// false and sets `error` when the argument has the wrong type.
bool boolArgument(const automation::Request& request, int index, bool* value, QString* error);
bool intArgument(const automation::Request& request, int index, qlonglong* value, QString* error);
// Why argument `index` is no text.
QString notTextMessage(const automation::Request& request, int index);
// The text argument `index` holds, or null when it holds something else (see
// notTextMessage()); valid during the request.
inline const QString* textArgument(const automation::Request& request, int index) {
    return harvelo::constTextOrNull(request.argument(index));
}
// The text is a view into the caller's argument, valid during the request.
inline bool stringArgument(const automation::Request& request, int index, QStringView* value,
                           QString* error) {
    const QString* text = textArgument(request, index);
    if (!text) {
        *error = notTextMessage(request, index);
        return false;
    }
    *value = *text;
    return true;
}

}  // namespace harvelo::spreadsheet
