#include "tests/support/screenreader.h"

#include <QAccessible>

// Qt's private API, as Qt's own accessibility tests use it: the public
// QAccessible::setActive() only notifies, while isActive() asks the platform.
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

bool setScreenReaderListening(bool listening) {
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    QPlatformAccessibility* accessibility =
        integration != nullptr ? integration->accessibility() : nullptr;
    if (accessibility == nullptr)
        return false;
    accessibility->setActive(listening);
    return QAccessible::isActive() == listening;
}
