#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace harvelo {

// Moves a window that has no title bar when its background is dragged with
// the left button: through the window manager where the platform offers it
// (QWindow::startSystemMove), by hand elsewhere. Only a drag moves it, once
// the pointer has gone the desktop's drag distance: a click or a double-click
// there does what it did, and the buttons, which take their own presses,
// never move it.
class WindowDrag : public QObject {
public:
    // Installs itself on `background` (and so on the labels on it, which
    // pass their presses on), which owns it.
    explicit WindowDrag(QWidget* background);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* background_;
    bool pressed_ = false;
    bool movingByHand_ = false;
    QPoint pressedAt_;      // global, where the button went down
    QPoint windowAtPress_;  // the window's position then
};

}  // namespace harvelo
