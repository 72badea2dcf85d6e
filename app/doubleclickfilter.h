#pragma once

#include <QObject>

class QWidget;

namespace harvelo {

// Reports a double-click with the left button on a widget that has no signal
// of its own for it, such as a label.
class DoubleClickFilter : public QObject {
    Q_OBJECT

public:
    // Installs itself on `target`, which owns it.
    explicit DoubleClickFilter(QWidget* target);

signals:
    void doubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace harvelo
