#include "core/valuesettings.h"

#include <QLocale>

namespace harvelo {

// Qt reads the user's own separators, short date and currency symbol with
// GetLocaleInfo, so changes made in the Control Panel count (what Excel reads).
ValueSettings userValueSettings() {
    return valueSettingsOf(QLocale::system());
}

}  // namespace harvelo
