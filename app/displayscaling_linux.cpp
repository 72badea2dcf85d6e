#include "app/displayscaling.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdlib>

namespace harvelo {

namespace {

// The X resources (what xrdb loaded) of the display, from the root window's
// RESOURCE_MANAGER property; empty when there are none.
QByteArray xResources(xcb_connection_t* connection, int screenNumber) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return QByteArray();
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection, 0, screens.data->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 20);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply == nullptr)
        return QByteArray();
    const QByteArray resources(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
    std::free(reply);
    return resources;
}

}  // namespace

bool displayNamesLogicalDpi() {
    // Only Qt's X11 platform falls back to the physical DPI; Wayland and the
    // others have a logical DPI, or ignore the question.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((!platform.isEmpty() && !platform.startsWith("xcb")) || qgetenv("DISPLAY").isEmpty())
        return true;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return true;  // Qt will fail to connect too, and say so
    }
    const QByteArray resources = xResources(connection, screenNumber);
    xcb_disconnect(connection);
    for (const QByteArray& line : resources.split('\n'))
        if (line.startsWith("Xft.dpi:") && line.mid(8).trimmed().toDouble() > 0)
            return true;
    return false;
}

}  // namespace harvelo
