/*
 * Finds an installed locale whose decimal sign is a comma, trying each name as a separate locale
 * object so that the process's own locale stays untouched.
 */
#include "tests/support/testenvironment.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

QByteArray decimalCommaLocale() {
    for (const char* name : {"vi_VN.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        const locale_t locale = newlocale(LC_ALL_MASK, name, locale_t(nullptr));
        if (!locale)
            continue;
        const bool comma = std::strcmp(nl_langinfo_l(RADIXCHAR, locale), ",") == 0;
        freelocale(locale);
        if (comma)
            return name;
    }
    return QByteArray();
}
