#include "spreadsheet/installedserver.h"

#include "automation/systemserver.h"
#include "automation/valuearray.h"
#include "common/typedvalue.h"
#include "spreadsheet/cellvalue.h"

namespace harvelo::spreadsheet {

namespace {

// Passes every request on, typing the values written to a cell's "Value",
// and wraps the objects it answers with, so ranges type theirs too.
class TypedValues final : public automation::Dispatch {
public:
    // `inner` must not be null. The base is initialised first, so the key is read before the
    // pointer is moved away.
    explicit TypedValues(automation::DispatchPtr inner)
        : Dispatch(inner->memberTypeKey()), inner_(std::move(inner)) {}

    QString typeName() const override { return inner_->typeName(); }
    automation::MemberId memberId(QStringView name) override { return inner_->memberId(name); }

    automation::Reply invoke(automation::MemberId member,
                             const automation::Request& request) override {
        automation::Reply reply;
        if (request.kind == automation::InvokeKind::PropertyPut && request.argumentCount == 1 &&
            request.member.compare(QLatin1String("Value"), Qt::CaseInsensitive) == 0) {
            const QVariant typed = typedValues(request.argument(0));
            const QVariant* const arguments[] = {&typed};
            automation::Request retyped = request;
            retyped.arguments = arguments;
            reply = inner_->invoke(member, retyped);
        } else {
            reply = inner_->invoke(member, request);
        }
        if (reply.object)
            reply.object = std::make_shared<TypedValues>(std::move(reply.object));
        return reply;
    }

private:
    // A cell's value or a block's, each of its texts typed.
    static QVariant typedValues(const QVariant& value) {
        const automation::ValueArray* block = automation::arrayInside(value);
        if (!block)
            return typedValue(value);
        automation::ValueArray typed = *block;
        for (QVariant& element : typed.values)
            element = typedValue(element);
        return QVariant::fromValue(typed);
    }

    // How a cell's value travels: the one place that types a field.
    static QVariant typedValue(const QVariant& field) {
        // A kept text goes with the marker, whatever it looks like; a number
        // or date the conversion read goes as it is.
        if (field.userType() == qMetaTypeId<harvelo::KeptText>())
            return QVariant(QLatin1Char('\'') + field.value<harvelo::KeptText>().text);
        if (field.userType() != QMetaType::QString)
            return field;
        const QString text = field.toString();
        const CellValue value = classifyCell(text);
        switch (value.kind) {
            case CellKind::Number:
                return value.number;
            case CellKind::Text:
                return QString(QLatin1Char('\'') + text);
            case CellKind::Empty:
                break;
        }
        return text;
    }

    automation::DispatchPtr inner_;
};

}  // namespace

automation::ServerFactory withTypedCellValues(automation::ServerFactory inner) {
    return [inner = std::move(inner)](const automation::ServerOptions& options,
                                      QString* error) -> automation::DispatchPtr {
        automation::DispatchPtr object = inner(options, error);
        // A null object stays null, as the wrapper's constructor would dereference it.
        return object ? std::make_shared<TypedValues>(std::move(object)) : nullptr;
    };
}

void registerInstalledServer(const QString& progId, automation::CellTransfer transfer) {
    automation::ServerRegistry::add(QStringLiteral("Excel.Application"),
                                    withTypedCellValues(automation::SystemServers::factory(progId)),
                                    transfer);
}

}  // namespace harvelo::spreadsheet
