/*
 * Watches one widget's events and turns a left double-click into a signal, leaving other events to
 * QObject's default.
 */
#include "app/doubleclickfilter.h"

#include <QMouseEvent>
#include <QWidget>

namespace harvelo {

DoubleClickFilter::DoubleClickFilter(QWidget* target) : QObject(target) {
    target->installEventFilter(this);
}

bool DoubleClickFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit doubleClicked();
        // True ends the event here, so the target never handles this double-click itself.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace harvelo
