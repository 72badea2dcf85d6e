/*
 * Tags a label with a role in a dynamic property, which a factory installed with Qt's
 * accessibility reads back when an interface is requested. Tagged labels get a custom interface
 * that reads their text afresh on every query, while untagged ones are left to Qt's own. The
 * property has to be set before the interface is built, because the role is fixed at construction.
 */
#include "readoutaccessible.h"

#include <QAccessibleWidget>
#include <QLabel>

namespace {

const char kRoleProperty[] = "harveloAccessibleRole";

class ReadoutAccessible : public QAccessibleWidget {
public:
    ReadoutAccessible(QLabel* label, QAccessible::Role role) : QAccessibleWidget(label, role) {}

    QString text(QAccessible::Text t) const override {
        const auto* label = static_cast<const QLabel*>(widget());
        switch (t) {
            case QAccessible::Name:
                return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
            case QAccessible::Value:
                return label->text();
            case QAccessible::Description: {
                QStringList parts{label->accessibleDescription(), label->toolTip()};
                // Empty parts are dropped before joining, so a label with only a tooltip gets no
                // leading newline.
                parts.removeAll(QString());
                return parts.join(QLatin1Char('\n'));
            }
            default:
                return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface* readoutFactory(const QString& className, QObject* object) {
    auto* label = qobject_cast<QLabel*>(object);
    // Qt retries with each base class name, so a QLabel subclass is matched on the later "QLabel"
    // call.
    if (className != QLatin1String("QLabel") || label == nullptr)
        return nullptr;
    const QVariant role = label->property(kRoleProperty);
    return role.isValid() ? new ReadoutAccessible(label, QAccessible::Role(role.toInt())) : nullptr;
}

}  // namespace

void presentAsReadout(QLabel* label, QAccessible::Role role) {
    static const bool installed = [] {
        QAccessible::installFactory(readoutFactory);
        return true;
    }();
    Q_UNUSED(installed)
    label->setProperty(kRoleProperty, int(role));
    // An interface made before the role was set (by an accessibility event of
    // the form's set-up) stays cached: drop it, so that the next query makes ours.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
        made != nullptr && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
