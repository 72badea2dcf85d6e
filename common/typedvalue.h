#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace harvelo {

// Number formats are keys: kGeneralFormat, a count of decimal places
// (0 is "0", 2 is "0.00"), or from kFirstCustomFormat on a format code kept
// once for the whole process (grouped, percent, currency and date formats).
constexpr int kGeneralFormat = -1;
constexpr int kMaxDecimalPlaces = 30;
constexpr int kFirstCustomFormat = 64;

// A format code beyond decimal places and what its column needs to show it.
struct CustomFormat {
    QByteArray code;       // as the styles part holds it: "#,##0.00", "dd/mm/yyyy" …
    int decimals = 0;      // places shown
    bool grouped = false;  // thousands separated
    bool date = false;     // a date or a time: shown as `characters` characters
    int characters = 0;    // what the code adds to the digits (symbols, signs), or a date's length
};

// The key of `format`, the same for the same code; thread-safe.
int customFormatKey(const CustomFormat& format);
// The format of a key that customFormatKey() gave.
CustomFormat customFormat(int key);

// A value read from a field by the conversion: a number or a date serial,
// with the format that shows it exactly as the field was written.
struct ReadNumber {
    double number = 0;
    int format = kGeneralFormat;
    bool date = false;
};

// A field the conversion keeps as text though it looks like a number (its
// column reads it two ways): stored as it stands, never read again.
struct KeptText {
    QString text;
};

}  // namespace harvelo

Q_DECLARE_METATYPE(harvelo::ReadNumber)
Q_DECLARE_METATYPE(harvelo::KeptText)
