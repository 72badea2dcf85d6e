/*
 * Turns the mouse events seen on the background into moves of its top-level window. A left press
 * records where the pointer and the window are, and later moves are measured from there. Past the
 * drag distance the move is handed to the window manager or, if that does not take it, done by
 * hand until the release.
 */
#include "app/windowdrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace harvelo {

WindowDrag::WindowDrag(QWidget* background) : QObject(background), background_(background) {
    background->installEventFilter(this);
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != background_)
        return false;
    QWidget* window = background_->window();
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            pressed_ = mouse->button() == Qt::LeftButton;
            movingByHand_ = false;
            pressedAt_ = mouse->globalPos();
            windowAtPress_ = window->pos();
            return false;
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!pressed_ || !(mouse->buttons() & Qt::LeftButton))
                return false;
            if (movingByHand_) {
                // Measured from the press, not from the last event, so no error adds up: pressed
                // at (500, 300) with the window at (100, 80), a pointer at (520, 310) puts it at
                // (120, 90).
                window->move(windowAtPress_ + mouse->globalPos() - pressedAt_);
                return true;
            }
            if ((mouse->globalPos() - pressedAt_).manhattanLength() <
                QApplication::startDragDistance())
                return false;
            // The window manager takes the pointer from here on, and the
            // release goes to it.
            if (window->windowHandle() != nullptr && window->windowHandle()->startSystemMove()) {
                pressed_ = false;
                return true;
            }
            movingByHand_ = true;
            window->move(windowAtPress_ + mouse->globalPos() - pressedAt_);
            return true;
        }
        case QEvent::MouseButtonRelease:
            pressed_ = false;
            movingByHand_ = false;
            return false;
        default:
            return false;
    }
}

}  // namespace harvelo
