#pragma once

// Turns on what a screen reader's presence turns on (AT-SPI on Linux, UI
// Automation on Windows): Qt then tells accessibility events, and
// QAccessible::installUpdateHandler receives them. Returns false where the
// platform has no accessibility.
bool setScreenReaderListening(bool listening);
