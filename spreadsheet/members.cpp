/*
 * Finds an object's member by name, explains why a request does not fit it, and converts arguments
 * to plain C++ values. ServerObject::invoke() tries the header's inline fits() first and comes
 * here for a reply only when that says no. Between the message functions a null QString means the
 * request is acceptable. The argument helpers set `error` only when they return false.
 */
#include "spreadsheet/members.h"

#include <cmath>

namespace harvelo::spreadsheet {

using automation::InvokeKind;
using automation::Request;

int MemberTable::find(QStringView name) const {
    // Callers nearly always write the name as listed; try that cheap match first.
    for (size_t i = 0; i < members_.size(); ++i) {
        if (name == members_[i].name)
            return int(i);
    }
    // An exact match in a later row beats a case-insensitive one in an earlier row, because this
    // pass starts only after the first found nothing.
    for (size_t i = 0; i < members_.size(); ++i) {
        const QLatin1String candidate = members_[i].name;
        if (name.size() == candidate.size() && name.compare(candidate, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString MemberTable::misfitMessage(int row, const Request& request) const {
    // The -1 that find() gives for an unknown name is turned into a refusal here, before it could
    // index the table.
    if (row < 0 || size_t(row) >= members_.size())
        return QStringLiteral("no member number %1").arg(row);
    const MemberSpec& spec = members_[size_t(row)];
    const QLatin1String name = spec.name;
    const int count = request.argumentCount;
    switch (request.kind) {
        case InvokeKind::PropertyPut:
            if (spec.access & Put)
                return QString();
            return (spec.access & Call)
                       ? QStringLiteral("\"%1\" is a method, not a property").arg(name)
                       : QStringLiteral("the property \"%1\" is read-only").arg(name);
        case InvokeKind::PropertyGet:
            if (spec.access & Get)
                return QString();
            if (!(spec.access & Call))
                return QStringLiteral("the property \"%1\" can only be written").arg(name);
            // Reading a method runs it, so it must do without arguments: Close (minimum 0) passes,
            // SaveAs (minimum 1) is refused.
            if (spec.minArguments > 0) {
                return QStringLiteral("the method \"%1\" needs %2 argument(s)")
                    .arg(name)
                    .arg(spec.minArguments);
            }
            return QString();
        case InvokeKind::Method:
            if (!(spec.access & Call)) {
                // Worksheets() with empty parentheses counts as a read; with an argument it is
                // refused below.
                if ((spec.access & Get) && count == 0)
                    return QString();
                return (spec.access & Get)
                           ? QStringLiteral("the property \"%1\" takes no arguments").arg(name)
                           : QStringLiteral("the property \"%1\" can only be written").arg(name);
            }
            // Item given 2 arguments reports "takes 1 argument(s), not 2"; Close given 3 reports
            // "0 to 1".
            if (count < spec.minArguments || count > spec.maxArguments) {
                const QString wanted =
                    spec.minArguments == spec.maxArguments
                        ? QString::number(spec.minArguments)
                        : QStringLiteral("%1 to %2").arg(spec.minArguments).arg(spec.maxArguments);
                return QStringLiteral("\"%1\" takes %2 argument(s), not %3")
                    .arg(name, wanted)
                    .arg(count);
            }
            return QString();
    }
    return QString();
}

Q_NEVER_INLINE automation::Reply MemberTable::misfitReply(int row, const Request& request) const {
    QString message = misfitMessage(row, request);
    return message.isNull() ? automation::Reply::success()
                            : automation::Reply::failure(std::move(message));
}

namespace {

QString wrongType(const Request& request, int index, const char* wanted) {
    const QVariant& value = request.argument(index);
    // The four strings go in with one arg() call, so a "%2" inside the caller's own text is not
    // taken for a placeholder.
    return QStringLiteral("argument %1 of \"%2\" must be %3, not %4 (%5)")
        .arg(index + 1)
        .arg(request.member, QLatin1String(wanted),
             QLatin1String(value.typeName() ? value.typeName() : "an unknown type"),
             value.toString());
}

}  // namespace

// Bool is not among these types: boolArgument() tests for it separately, and intArgument() refuses
// it.
bool isInteger(const QVariant& value) {
    switch (value.userType()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
    }
}

// Any nonzero integer is true, so 1 and -1 both are; a double is refused, even 1.0.
bool boolArgument(const Request& request, int index, bool* value, QString* error) {
    const QVariant& argument = request.argument(index);
    if (argument.userType() == QMetaType::Bool || isInteger(argument)) {
        *value = argument.toLongLong() != 0;
        return true;
    }
    *error = wrongType(request, index, "true or false");
    return false;
}

bool intArgument(const Request& request, int index, qlonglong* value, QString* error) {
    const QVariant& argument = request.argument(index);
    switch (argument.userType()) {
        // Handled before isInteger() would take it: toLongLong() would wrap 18446744073709551615
        // to -1, while the clamp keeps it large, so range checks still see it as too big.
        case QMetaType::ULongLong:
            *value = qlonglong(qMin(argument.toULongLong(), qulonglong(LLONG_MAX)));
            return true;
        case QMetaType::Double: {
            const double number = argument.toDouble();
            // 2.0 passes and 2.5 does not. NaN fails the first test as it equals nothing, infinity
            // the second, which also keeps the cast within qlonglong's range.
            if (std::trunc(number) == number && std::fabs(number) < 1e15) {
                *value = qlonglong(number);
                return true;
            }
            break;
        }
        default:
            if (isInteger(argument)) {
                *value = argument.toLongLong();
                return true;
            }
            break;
    }
    *error = wrongType(request, index, "a whole number");
    return false;
}

QString notTextMessage(const Request& request, int index) {
    return wrongType(request, index, "a text");
}

}  // namespace harvelo::spreadsheet
