#pragma once

#include <QObject>

class QWidget;

namespace harvelo {

// Shows how far a long conversion has got where the desktop shows a
// program's progress: on Windows the task bar button fills
// (progressreport_win.cpp); on Linux the launcher entry of harvelo.desktop
// (docks and task managers of KDE and GNOME read it; progressreport_linux.cpp).
// Does nothing where there is no such place.
class ProgressReport : public QObject {
public:
    explicit ProgressReport(QWidget* window);
    ~ProgressReport() override;

    // `done` from 0 to 1.
    void show(double done);
    void hide();

private:
    QWidget* window_;
    bool shown_ = false;
    void* platform_ = nullptr;  // what the platform needs kept (progressreport_win.cpp)
};

}  // namespace harvelo
