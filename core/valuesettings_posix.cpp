#include "valuesettings.h"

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

bool isC(const QString& name) {
    return name == QLatin1String("C") || name == QLatin1String("POSIX");
}

}  // namespace

// Each part from its own category: numbers from LC_NUMERIC (the C locale
// there keeps the C rules), dates from LC_TIME, currency from LC_MONETARY.
ValueSettings userValueSettings() {
    const QString numeric = localeOf("LC_NUMERIC");
    if (isC(numeric))
        return ValueSettings();
    ValueSettings settings = valueSettingsOf(QLocale(numeric));
    if (!settings.reads)
        return settings;
    const QString time = localeOf("LC_TIME");
    settings.dayFirst = isC(time) || valueSettingsOf(QLocale(time)).dayFirst;
    const QString money = localeOf("LC_MONETARY");
    settings.currencies = isC(money) ? QStringList() : valueSettingsOf(QLocale(money)).currencies;
    return settings;
}

}  // namespace harvelo
