#include "app/wholepixelbox.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>

namespace harvelo {

namespace {

class WholePixelBox : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        auto* frame = static_cast<QFrame*>(watched);
        // The frame paints itself first (its text, and its box where it shows);
        // then each side is filled as a rectangle one pixel wide, which
        // covers the first whole device pixel inside the widget.
        // (event() skips the event filters, this one among them.)
        const bool handled = watched->event(event);
        QPainter painter(frame);
        const QColor colour = frame->palette().color(frame->foregroundRole());
        const QRect r = frame->rect();
        painter.fillRect(QRectF(0, 0, r.width(), 1), colour);
        painter.fillRect(QRectF(0, r.bottom(), r.width(), 1), colour);
        painter.fillRect(QRectF(0, 0, 1, r.height()), colour);
        painter.fillRect(QRectF(r.right(), 0, 1, r.height()), colour);
        return handled;
    }
};

}  // namespace

void drawBoxOnWholePixels(QFrame* frame) {
    frame->installEventFilter(new WholePixelBox(frame));
}

}  // namespace harvelo
