#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace harvelo {

// The translation context of what the window explains in words of its own:
// its tooltips and the message of "harvelo --convert FILE"
// (Window::tr("...")). The form's texts and the status texts are the
// window's own and stay as they are (mainwindow_form.cpp, statustexts.h).
class Window {
    Q_DECLARE_TR_FUNCTIONS(Window)
};

namespace tooltip {

// The status line's tooltip after a success: where the workbook went, and
// how many sheets it has when a long file took several.
inline QString written(const QString& workbook, int sheets) {
    return sheets > 1 ? Window::tr("%1 (%2 sheets)").arg(workbook).arg(sheets) : workbook;
}

}  // namespace tooltip

}  // namespace harvelo
