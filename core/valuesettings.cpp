/*
 * Derives the reading settings from a locale, given directly or by name; both ways go through the
 * same conversion.
 */
#include "core/valuesettings.h"

#include <QLocale>

namespace harvelo {

ValueSettings valueSettingsOf(const QLocale& locale) {
    ValueSettings settings;
    if (locale.language() == QLocale::C)
        return settings;
    settings.reads = true;
    settings.decimalComma = locale.decimalPoint() == QLatin1Char(',');
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    const int day = date.indexOf(QLatin1Char('d'));
    const int month = date.indexOf(QLatin1Char('M'));
    // Compares where the first "d" and "M" stand: "M/d/yy" has them at 2 and 0, so the month
    // leads. A pattern lacking either counts as day first.
    settings.dayFirst = day >= 0 && month >= 0 ? day < month : true;
    const QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
    if (!symbol.isEmpty())
        settings.currencies << symbol;
    if (locale.language() == QLocale::Vietnamese &&
        !settings.currencies.contains(QStringLiteral("đ")))
        settings.currencies << QStringLiteral("đ");
    return settings;
}

bool valueSettingsNamed(const QString& name, ValueSettings* settings) {
    if (name == QLatin1String("C") || name == QLatin1String("POSIX")) {
        *settings = ValueSettings();
        return true;
    }
    // QLocale falls back to C for names it doesn't know; the real C names have already returned.
    const QLocale locale(QString(name).replace(QLatin1Char('-'), QLatin1Char('_')));
    if (name.isEmpty() || locale.language() == QLocale::C)
        return false;
    *settings = valueSettingsOf(locale);
    return true;
}

}  // namespace harvelo
