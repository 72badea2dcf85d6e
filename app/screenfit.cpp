#include "app/screenfit.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace harvelo {

namespace {

const char kBuiltGeometry[] = "harveloBuiltGeometry";
const char kBuiltPointSize[] = "harveloBuiltPointSize";

// A length of the form at `factor`, from its edges, so that neighbours that
// touched still touch and none overlap.
int scaled(int length, qreal factor) {
    return int(std::lround(length * factor));
}

QRect scaled(const QRect& r, qreal factor) {
    return QRect(
        QPoint(scaled(r.left(), factor), scaled(r.top(), factor)),
        QPoint(scaled(r.left() + r.width(), factor) - 1, scaled(r.top() + r.height(), factor) - 1));
}

// What `widget` was built with, noted the first time it is scaled.
QRect builtGeometry(QWidget* widget) {
    if (!widget->property(kBuiltGeometry).isValid())
        widget->setProperty(kBuiltGeometry, widget->geometry());
    return widget->property(kBuiltGeometry).toRect();
}

qreal builtPointSize(QWidget* widget) {
    if (!widget->property(kBuiltPointSize).isValid())
        widget->setProperty(kBuiltPointSize, widget->font().pointSizeF());
    return widget->property(kBuiltPointSize).toReal();
}

}  // namespace

ScreenFit fitOnScreen(const QRect& wanted, const QRect& available) {
    ScreenFit fit;
    if (available.isEmpty() || wanted.isEmpty()) {
        fit.geometry = wanted;
        return fit;
    }
    fit.factor = qMin<qreal>(1, qMin(qreal(available.width()) / wanted.width(),
                                     qreal(available.height()) / wanted.height()));
    // Rounded down: a window a pixel too large would have its edge cut.
    const QSize size(qMin(available.width(), int(std::floor(wanted.width() * fit.factor))),
                     qMin(available.height(), int(std::floor(wanted.height() * fit.factor))));
    const QPoint topLeft(qBound(available.left(), wanted.left(),
                                available.left() + available.width() - size.width()),
                         qBound(available.top(), wanted.top(),
                                available.top() + available.height() - size.height()));
    fit.geometry = QRect(topLeft, size);
    return fit;
}

void scaleForm(QWidget* window, qreal factor) {
    const QRect built = builtGeometry(window);
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // The central widget follows the window's size by itself.
        if (child->isWindow() || child->parentWidget() == window)
            continue;
        const QRect geometry = scaled(builtGeometry(child), factor);
        child->setGeometry(geometry);
        QFont font = child->font();
        font.setPointSizeF(builtPointSize(child) * factor);
        // A label's font is made a little smaller until its lines fit whole,
        // descenders included: font heights do not shrink in proportion when
        // the form is drawn smaller (hinting rounds them up), and at full
        // size a font taller than the form's own (what Wine falls back to for
        // Windows' dialog font is) would cut the "g" of "xong".
        if (qobject_cast<QLabel*>(child) != nullptr) {
            while (font.pointSizeF() > 1 &&
                   QFontMetricsF(font, child).height() > geometry.height() - 1)
                font.setPointSizeF(font.pointSizeF() - 0.25);
        }
        child->setFont(font);
    }
    window->resize(scaled(built.width(), factor), scaled(built.height(), factor));
}

void fitToScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr)
        return;
    const QRect built = builtGeometry(window);
    const ScreenFit fit =
        fitOnScreen(QRect(window->pos(), built.size()), screen->availableGeometry());
    scaleForm(window, fit.factor);
    // Rounded as the fit rounds, so that no edge crosses the free area's.
    window->setGeometry(fit.geometry);
}

void fitToScreenOf(QWidget* dialog, const QWidget* parent) {
    const QScreen* screen = parent != nullptr ? parent->screen() : dialog->screen();
    if (screen == nullptr)
        return;
    const QRect available = screen->availableGeometry();
    // The frame the window manager adds is not known before it is shown: a
    // title bar's worth is kept free for it.
    const int frame = dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QSize room = (available.size() - QSize(frame / 2, frame)).expandedTo({1, 1});
    // Its layout would keep it at least its minimum, wider than a small
    // screen at 200 %: a minimum of its own, no larger than the room, wins.
    dialog->setMinimumSize(dialog->minimumSizeHint().boundedTo(room));
    const QSize size = dialog->sizeHint().boundedTo(room);
    QRect placed(QPoint(), size);
    placed.moveCenter(available.center());
    dialog->setGeometry(placed);
}

}  // namespace harvelo
