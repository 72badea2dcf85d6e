#pragma once

#include <QString>
#include <QStringList>

class QLocale;

namespace harvelo {

// How the user's own settings write numbers and dates, which the reading of
// a column falls back on when its fields do not say (see valuereading.h).
struct ValueSettings {
    // Off: the C rules, where only a plain decimal with a point is a number.
    bool reads = false;
    bool decimalComma = false;  // "1.234,5"; otherwise "1,234.5"
    bool dayFirst = true;       // "23/01/2026"; otherwise "01/23/2026"
    QStringList currencies;     // the currency symbols an amount may carry

    bool operator==(const ValueSettings& other) const {
        return reads == other.reads && decimalComma == other.decimalComma &&
               dayFirst == other.dayFirst && currencies == other.currencies;
    }
};

// The settings of a locale: its decimal separator, the order of its short
// date and its currency symbol (Vietnamese also "đ", as older settings
// write the đồng). The C locale reads by the C rules.
ValueSettings valueSettingsOf(const QLocale& locale);
// The user's own: on Linux LC_NUMERIC, LC_TIME and LC_MONETARY (through
// LC_ALL and LANG as usual), on Windows the user's regional settings,
// changes made in the Control Panel included (Qt asks the system for both).
ValueSettings userValueSettings();
// The settings of a locale named like "vi-VN", "de_DE" or "C"; false for a
// name no locale has.
bool valueSettingsNamed(const QString& name, ValueSettings* settings);

}  // namespace harvelo
