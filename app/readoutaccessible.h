#pragma once

#include <QAccessible>

class QLabel;
class QWidget;

namespace harvelo {

// A label whose text is a reading that changes (the status line, the clock),
// as assistive technology should meet it: in the role given (a status bar is
// announced as one), named by its text unless it has a name of its own, its
// text also as its value, and its tooltip after its description.
void presentAsReadout(QLabel* label, QAccessible::Role role);

// Tells screen readers the label's text now, without moving the focus: a
// name change is spoken only for the focused object (Orca), so the label
// keeps notifications of its own, one shown anew with each text (AT-SPI's
// "showing" of a notification, which Orca speaks wherever the focus is).
void announceReadout(QLabel* label);

// Gives `window` and every widget in it, in the roles Qt gives them, the
// positions and sizes of the screen's own pixels at every scaling, as
// assistive technology points and looks (Qt 5's AT-SPI bridge hands on its
// scaled pixels as they are; its UI Automation layer converts them itself).
void presentInScreenPixels(QWidget* window);

}  // namespace harvelo
