#include "spreadsheet/installedserver.h"

#include "spreadsheet/cellvalue.h"

#include "common/typedvalue.h"

#include <automation/systemserver.h>

namespace spreadsheet {

namespace {

// Passes every request on, typing the values written to a cell's "Value",
// and wraps the objects it answers with, so ranges type theirs too.
class TypedValues final : public automation::Dispatch {
public:
    explicit TypedValues(automation::DispatchPtr inner)
        : Dispatch(inner->memberTypeKey()), inner_(std::move(inner)) {}

    QString typeName() const override { return inner_->typeName(); }
    automation::MemberId memberId(QStringView name) override { return inner_->memberId(name); }

    automation::Reply invoke(automation::MemberId member,
                             const automation::Request& request) override {
        automation::Reply reply;
        if (request.kind == automation::InvokeKind::PropertyPut && request.argumentCount == 1 &&
            request.member.compare(QLatin1String("Value"), Qt::CaseInsensitive) == 0 &&
            (request.argument(0).userType() == QMetaType::QString ||
             request.argument(0).userType() == qMetaTypeId<harvelo::KeptText>())) {
            const QVariant& value = request.argument(0);
            // A kept text goes with the marker, whatever it looks like.
            const QVariant typed =
                value.userType() == QMetaType::QString
                    ? typedValue(value.toString())
                    : QVariant(QLatin1Char('\'') + value.value<harvelo::KeptText>().text);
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
    static QVariant typedValue(const QString& text) {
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
        return object ? std::make_shared<TypedValues>(std::move(object)) : nullptr;
    };
}

void registerInstalledServer(const QString& progId) {
    automation::ServerRegistry::add(
        QStringLiteral("Excel.Application"),
        withTypedCellValues(automation::SystemServers::factory(progId)));
}

}  // namespace spreadsheet
