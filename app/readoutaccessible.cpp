#include "app/readoutaccessible.h"

#include <QAbstractButton>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QStyle>

namespace harvelo {

namespace {

const char kRoleProperty[] = "harveloAccessibleRole";
const char kReadoutProperty[] = "harveloReadout";

// Qt's UI Automation layer turns Qt's (logical) pixels into the screen's own;
// its AT-SPI bridge (Qt 5) hands them on as they are, which at 200 % puts
// every widget at half its place.
#ifdef Q_OS_WIN
constexpr bool kBridgeScales = true;
#else
constexpr bool kBridgeScales = false;
#endif

// `logical`, a rectangle on the screen in Qt's pixels, in the screen's own
// pixels. A screen keeps its top left corner in both (Qt 5).
QRect inDevicePixels(const QRect& logical, const QWidget* widget) {
    const QScreen* screen = widget->screen();
    if (kBridgeScales || screen == nullptr || logical.isNull())
        return logical;
    const qreal scale = screen->devicePixelRatio();
    const QPointF origin = screen->geometry().topLeft();
    const QRectF device((QPointF(logical.topLeft()) - origin) * scale + origin,
                        QSizeF(logical.size()) * scale);
    return device.toAlignedRect();
}

// A widget of the form as assistive technology meets it: where it is in
// the screen's pixels (and so what is at a point), named by its name or its
// face; a button can be pressed.
class FormAccessible : public QAccessibleWidget {
public:
    FormAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {
        if (qobject_cast<QAbstractButton*>(widget) != nullptr)
            addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QRect rect() const override { return inDevicePixels(QAccessibleWidget::rect(), widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (const auto* label = qobject_cast<const QLabel*>(widget()))
                return label->text();
            if (const auto* button = qobject_cast<const QAbstractButton*>(widget()))
                return QString(button->text()).remove(QLatin1Char('&'));
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (button() != nullptr && button()->isEnabled())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && button() != nullptr && button()->isEnabled())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton* button() const { return qobject_cast<QAbstractButton*>(widget()); }
};

// A reading also offers its text as text (AT-SPI's Text, which a screen
// reader's review reads: the clock's time), read-only, without a caret.
class ReadoutAccessible : public FormAccessible, public QAccessibleTextInterface {
public:
    ReadoutAccessible(QLabel* label, QAccessible::Role role) : FormAccessible(label, role) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return FormAccessible::interface_cast(type);
    }

    QString text(int startOffset, int endOffset) const override {
        return shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return shown().size(); }
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // Where each character is drawn, in the screen's pixels: a screen
    // reader's review of the window (Orca's flat review) reads a text only
    // where its characters have a place, and otherwise says the name ("Clock").
    QRect characterRect(int offset) const override {
        const QRect logical = characterBox(offset);
        return logical.isNull() ? QRect() : inDevicePixels(logical, widget());
    }
    int offsetAtPoint(const QPoint& point) const override {
        for (int offset = 0; offset < characterCount(); ++offset)
            if (characterRect(offset).contains(point))
                return offset;
        return -1;
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = qMax(offset, characterCount());
        return QString();
    }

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
                return FormAccessible::text(t);
        }
    }

private:
    QString shown() const { return static_cast<const QLabel*>(widget())->text(); }

    // The character at `offset` as the label lays out its one line of plain
    // text, on the screen in Qt's pixels.
    QRect characterBox(int offset) const {
        const auto* label = static_cast<const QLabel*>(widget());
        const QString text = shown();
        if (offset < 0 || offset >= text.size())
            return QRect();
        const QFontMetrics metrics(label->font());
        const QRect line = QStyle::alignedRect(
            label->layoutDirection(),
            QStyle::visualAlignment(label->layoutDirection(), label->alignment()),
            QSize(metrics.horizontalAdvance(text), metrics.height()), label->contentsRect());
        const int left = metrics.horizontalAdvance(text.left(offset));
        const int width = metrics.horizontalAdvance(text.mid(offset, 1));
        // What shows of it: a text wider than the label is cut at its sides.
        const QRect box = QRect(line.topLeft() + QPoint(left, 0), QSize(width, line.height()))
                              .intersected(label->rect());
        return box.isEmpty() ? QRect() : box.translated(label->mapToGlobal(QPoint()));
    }
};

const char kAnnouncementName[] = "harveloAnnouncement";
const char kAnnouncedText[] = "harveloAnnounced";
const char kAnnouncementTurn[] = "harveloAnnouncementTurn";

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
        return t == QAccessible::Name ? object()->property(kAnnouncedText).toString() : QString();
    }
    QRect rect() const override {
        QAccessibleInterface* of = parent();  // in the screen's pixels already
        return of != nullptr ? of->rect() : QRect();
    }
};

QAccessibleInterface* readoutFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QObject") && object != nullptr &&
        object->objectName() == QLatin1String(kAnnouncementName) &&
        qobject_cast<QLabel*>(object->parent()) != nullptr)
        return new AnnouncementAccessible(object);
    auto* widget = qobject_cast<QWidget*>(object);
    // Asked for each class of the object, most derived first: answered once.
    if (widget == nullptr || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    const QVariant role = widget->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    const auto r = QAccessible::Role(role.toInt());
    auto* label = qobject_cast<QLabel*>(widget);
    if (label != nullptr && widget->property(kReadoutProperty).toBool())
        return new ReadoutAccessible(label, r);
    return new FormAccessible(widget, r);
}

void installFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(readoutFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

// Gives `widget` our interface in `role`, dropping one made before (by an
// accessibility event of the form's set-up), which would stay cached.
void useFormAccessible(QWidget* widget, QAccessible::Role role) {
    installFactory();
    widget->setProperty(kRoleProperty, int(role));
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
        made != nullptr && dynamic_cast<FormAccessible*>(made) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace

void presentAsReadout(QLabel* label, QAccessible::Role role) {
    label->setProperty(kReadoutProperty, true);
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
        made != nullptr && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    useFormAccessible(label, role);
}

void presentInScreenPixels(QWidget* window) {
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        if (widget->isWindow() && widget != window)
            continue;
        if (widget->property(kRoleProperty).isValid())
            continue;
        // The role Qt gives it.
        QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
        if (made != nullptr)
            useFormAccessible(widget, made->role());
    }
}

void announceReadout(QLabel* label) {
    // Two notifications, taking turns, each keeping the text it announced: a
    // screen reader that is busy (saying the focus) when a status comes reads
    // the notification later, by its name then, and keeps only the newest of
    // its waiting events for one object (Orca does both); with one
    // notification, a status followed within a moment by the next ("Không
    // tồn tại", then the count) would be read as the next one.
    QList<QObject*> announcements =
        label->findChildren<QObject*>(QLatin1String(kAnnouncementName), Qt::FindDirectChildrenOnly);
    while (announcements.size() < 2) {
        announcements << new QObject(label);
        announcements.last()->setObjectName(QLatin1String(kAnnouncementName));
    }
    const int turn = label->property(kAnnouncementTurn).toInt();
    label->setProperty(kAnnouncementTurn, 1 - turn);
    QObject* announcement = announcements[turn];
    announcement->setProperty(kAnnouncedText, label->text());
    // Only while a screen reader listens: otherwise Qt would make the
    // interface for nothing.
    if (!QAccessible::isActive() || !label->isVisible())
        return;
    // The new name first: a screen reader reads the notification's name from
    // what it keeps of the object (libatspi's cache), which only a name change
    // renews; the "showing" alone would repeat the first status.
    QAccessibleEvent renamed(announcement, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    QAccessibleEvent shown(announcement, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

}  // namespace harvelo
