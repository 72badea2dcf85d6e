#pragma once

#include <QCoreApplication>

// The translation context of what the window explains in words of its own:
// its tooltips and the message of "harvelo --convert FILE"
// (Window::tr("...")). The form's texts and the status texts are the
// window's own and stay as they are (mainwindow_form.cpp, statustexts.h).
class Window {
    Q_DECLARE_TR_FUNCTIONS(Window)
};
