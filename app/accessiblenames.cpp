/*
 * Gives the form's widgets the names and descriptions that screen readers speak, each set once
 * from a translated text. The texts are looked up during the call, so the form must have created
 * its widgets and the translations must be installed before it. The status line and the clock are
 * also presented as readouts, since their texts go on changing while the window is open.
 */
#include "app/accessiblenames.h"

#include "app/mainwindow_form.h"
#include "app/readoutaccessible.h"
#include "app/windowtexts.h"

#include <QLabel>
#include <QPushButton>

namespace harvelo {

void nameForAssistiveTechnology(const MainWindowForm& form) {
    form.info->setAccessibleName(Window::tr("Convert text to Excel, version 1.5"));
    form.info->setAccessibleDescription(Window::tr("The window's title"));
    form.label_2->setAccessibleName(Window::tr("Harvelo: text files to Excel workbooks"));
    form.label_2->setAccessibleDescription(Window::tr("The window's footer"));

    form.exits->setAccessibleName(Window::tr("Close"));
    form.exits->setAccessibleDescription(
        Window::tr("Closes Harvelo; a conversion in progress stops and writes nothing"));
    form.pull_dn->setAccessibleName(Window::tr("Minimise"));
    form.pull_dn->setAccessibleDescription(Window::tr("Minimises the window to the task bar"));
    form.open_file->setAccessibleDescription(Window::tr("Chooses the text file to convert"));
    form.Convert->setAccessibleDescription(
        Window::tr("Converts the chosen file into an Excel workbook beside it"));

    form.KQ->setAccessibleName(Window::tr("Badge"));
    form.KQ->setAccessibleDescription(
        Window::tr("A decoration that never changes; the status line tells how a conversion went"));

    // Named by its text, so that each new status is announced as it comes.
    presentAsReadout(form.info_2, QAccessible::StatusBar);
    // Only a description is set: a fixed accessible name would stand in for the label's text and
    // hide the current status.
    form.info_2->setAccessibleDescription(
        Window::tr("How the conversion goes; its menu (the menu key or Shift+F10) opens the "
                   "folder of the workbook written"));
    // Named "Clock", with the time as its value: a name that changed every
    // second would be announced every second.
    presentAsReadout(form.time, QAccessible::Clock);
    // MainWindow::update() changes only the label's text, so this name stays the same from tick to
    // tick.
    form.time->setAccessibleName(Window::tr("Clock"));
    form.time->setAccessibleDescription(Window::tr("The current time"));
}

}  // namespace harvelo
