#include "readoutaccessible.h"

#include <QAccessibleObject>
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
                parts.removeAll(QString());
                return parts.join(QLatin1Char('\n'));
            }
            default:
                return QAccessibleWidget::text(t);
        }
    }
};

const char kAnnouncementName[] = "harveloAnnouncement";

// The notification of a label: named by the label's text, where the label is.
class AnnouncementAccessible : public QAccessibleObject {
public:
    explicit AnnouncementAccessible(QObject* announcement) : QAccessibleObject(announcement) {}

    QLabel* label() const { return static_cast<QLabel*>(object()->parent()); }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(label());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !label()->isVisible();
        return state;
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? label()->text() : QString();
    }
    QRect rect() const override {
        QAccessibleInterface* of = parent();
        return of != nullptr ? of->rect() : QRect();
    }
};

QAccessibleInterface* readoutFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QObject") && object != nullptr &&
        object->objectName() == QLatin1String(kAnnouncementName) &&
        qobject_cast<QLabel*>(object->parent()) != nullptr)
        return new AnnouncementAccessible(object);
    auto* label = qobject_cast<QLabel*>(object);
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

void announceReadout(QLabel* label) {
    QObject* announcement =
        label->findChild<QObject*>(QLatin1String(kAnnouncementName), Qt::FindDirectChildrenOnly);
    if (announcement == nullptr) {
        announcement = new QObject(label);
        announcement->setObjectName(QLatin1String(kAnnouncementName));
    }
    // Only while a screen reader listens: otherwise Qt would make the
    // interface for nothing.
    if (!QAccessible::isActive() || !label->isVisible())
        return;
    QAccessibleEvent shown(announcement, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
