#include "core/valuesettings.h"

#include <QLocale>

namespace harvelo {

namespace {

// The locale of a category as setlocale() finds it: LC_ALL, then the
// category's own variable, then LANG; "vi_VN.UTF-8" without its codeset
// and modifier.
QString localeOf(const char* category) {
    for (const char* variable : {"LC_ALL", category, "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    }
    return QStringLiteral("C");
}

}  // namespace

// Each part from its own category: numbers from LC_NUMERIC (the C locale
// there keeps the C rules), dates from LC_TIME, currency from LC_MONETARY.
ValueSettings userValueSettings() {
    ValueSettings settings = valueSettingsOf(QLocale(localeOf("LC_NUMERIC")));
    if (!settings.reads)
        return settings;
    settings.dayFirst = valueSettingsOf(QLocale(localeOf("LC_TIME"))).dayFirst;
    settings.currencies = valueSettingsOf(QLocale(localeOf("LC_MONETARY"))).currencies;
    return settings;
}

}  // namespace harvelo
