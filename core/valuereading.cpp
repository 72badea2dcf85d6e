#include "core/valuereading.h"

#include "core/texttable.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace harvelo {

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Excel keeps 15 significant digits; more would be silently rounded.
constexpr int kMaxSignificantDigits = 15;
// Spreadsheets show number formats to at most 20 places.
constexpr int kMaxPlaces = 20;
// Integers up to this many digits show in full under General.
constexpr int kMaxGeneralDigits = 11;
// Currency symbols a shape can name.
constexpr int kMaxCurrencies = 3;

// A value's shape: how its field is written, packed into 32 bits, from
// which its number format follows.
//   bit 0      1 for a date or a time
//   numbers:   bits 1-5 places, 6 grouped, 7 percent, 8 in parentheses,
//              9-10 currency (0 none, else its index + 1), 11 currency after,
//              12 a space beside the currency, 13 a plain integer too long for General
//   dates:     bits 1-2 order (day first, month first, ISO, no date),
//              3-4 separator (/ - .), 5 two-digit day, 6 two-digit month,
//              7-8 time (none, h:mm, h:mm:ss), 9 two-digit hour
constexpr quint32 kDate = 1;
constexpr quint32 kGrouped = 1u << 6, kPercent = 1u << 7, kParentheses = 1u << 8;
constexpr quint32 kCurrencyAfter = 1u << 11, kCurrencySpace = 1u << 12, kLongInteger = 1u << 13;
constexpr int kCurrencyShift = 9;
constexpr quint32 kNumberDecoration = kGrouped | kPercent | kParentheses | (3u << kCurrencyShift);
enum DateOrder : quint32 { DayFirst, MonthFirst, Iso, NoDate };

struct Parsed {
    double value = 0;
    quint32 shape = 0;
};

template <typename Char>
bool isDigit(Char c) {
    return c >= Char('0') && c <= Char('9');
}

template <typename Char>
bool endsWith(const Char* begin, const Char* end, const std::basic_string<Char>& suffix) {
    return size_t(end - begin) > suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), end - suffix.size());
}

template <typename Char>
bool startsWith(const Char* begin, const Char* end, const std::basic_string<Char>& prefix) {
    return size_t(end - begin) > prefix.size() && std::equal(prefix.begin(), prefix.end(), begin);
}

// A number in one convention: an optional "-" or parentheses, a currency
// symbol before or after, digits grouped in threes by the convention's
// separator (or not at all), decimals, a percent sign. At most 15
// significant digits, no leading zero, no negative zero.
template <typename Char>
bool parseNumber(const Char* b, const Char* e, bool comma,
                 const std::vector<std::basic_string<Char>>& currencies, Parsed* out) {
    const Char point = comma ? Char(',') : Char('.');
    const Char group = comma ? Char('.') : Char(',');
    if (b == e)
        return false;
    bool parentheses = false;
    bool negative = false;
    if (*b == Char('(')) {
        if (e - b < 3 || e[-1] != Char(')'))
            return false;
        ++b;
        --e;
        parentheses = true;
    } else if (*b == Char('-')) {
        negative = true;
        ++b;
    }
    if (b == e)
        return false;
    quint32 shape = 0;
    // Most amounts start and end with a digit: no symbol to look for.
    const bool digitsOnly = isDigit(*b) && isDigit(e[-1]);
    for (size_t k = 0; !digitsOnly && k < currencies.size() && k < size_t(kMaxCurrencies); ++k) {
        const std::basic_string<Char>& symbol = currencies[k];
        if (startsWith(b, e, symbol)) {
            b += symbol.size();
            if (*b == Char(' ')) {
                shape |= kCurrencySpace;
                ++b;
            }
        } else if (endsWith(b, e, symbol)) {
            e -= symbol.size();
            if (e - b > 1 && e[-1] == Char(' ')) {
                shape |= kCurrencySpace;
                --e;
            }
            shape |= kCurrencyAfter;
        } else {
            continue;
        }
        shape |= quint32(k + 1) << kCurrencyShift;
        break;
    }
    bool percent = false;
    if (!(shape & (3u << kCurrencyShift)) && b != e && e[-1] == Char('%')) {
        percent = true;
        --e;
    }
    if (b == e || !isDigit(*b))
        return false;

    quint64 digits = 0;  // every digit, separators left out
    const Char* at = b;
    int integerDigits = 0;
    for (; at != e && isDigit(*at); ++at, ++integerDigits)
        digits = digits * 10 + quint64(*at - Char('0'));
    if (at != e && *at == group) {
        // Groups of exactly three after a first of one to three, which is not 0.
        if (integerDigits > 3 || *b == Char('0'))
            return false;
        shape |= kGrouped;
        while (at != e && *at == group) {
            ++at;
            for (int k = 0; k < 3; ++k, ++at, ++integerDigits) {
                if (at == e || !isDigit(*at))
                    return false;
                digits = digits * 10 + quint64(*at - Char('0'));
            }
        }
    } else if (integerDigits > 1 && *b == Char('0')) {
        return false;  // "007" is a code
    }
    if (integerDigits > kMaxSignificantDigits)
        return false;
    int decimals = 0;
    if (at != e && *at == point) {
        const Char* const fraction = ++at;
        for (; at != e && isDigit(*at) && at - fraction <= kMaxPlaces; ++at)
            digits = digits * 10 + quint64(*at - Char('0'));
        decimals = int(at - fraction);
        if (decimals == 0 || decimals > kMaxPlaces)
            return false;
        // The significant digits of "0.05" start at its 5.
        int significant = integerDigits + decimals;
        if (*b == Char('0')) {
            significant = decimals;
            for (const Char* k = fraction; k != at && *k == Char('0'); ++k)
                --significant;
        }
        if (significant > kMaxSignificantDigits)
            return false;
    }
    if (at != e)
        return false;
    if (digits == 0 && (negative || parentheses))
        return false;  // "-0" is kept as written
    const double magnitude = double(qint64(digits)) / kPowersOfTen[decimals + (percent ? 2 : 0)];
    out->value = negative || parentheses ? -magnitude : magnitude;
    shape |= quint32(decimals) << 1;
    if (percent)
        shape |= kPercent;
    if (parentheses)
        shape |= kParentheses;
    if (!(shape & kNumberDecoration) && decimals == 0 && integerDigits > kMaxGeneralDigits)
        shape |= kLongInteger;
    out->shape = shape;
    return true;
}

// Reads `min` to `max` digits at `at` into `value`; how many it read, or 0.
template <typename Char>
int readDigits(const Char*& at, const Char* e, int min, int max, int* value) {
    int count = 0;
    *value = 0;
    while (at != e && count < max && isDigit(*at)) {
        *value = *value * 10 + int(*at - Char('0'));
        ++at;
        ++count;
    }
    return count >= min ? count : 0;
}

// "h:mm" or "h:mm:ss" (the hour in one or two digits) to the end: the
// fraction of a day, its shape bits.
template <typename Char>
bool parseTime(const Char* at, const Char* e, double* fraction, quint32* shape) {
    int hour = 0;
    int minute = 0;
    int second = 0;
    const int hourDigits = readDigits(at, e, 1, 2, &hour);
    if (!hourDigits || at == e || *at != Char(':'))
        return false;
    ++at;
    if (readDigits(at, e, 2, 2, &minute) != 2)
        return false;
    bool seconds = false;
    if (at != e && *at == Char(':')) {
        ++at;
        if (readDigits(at, e, 2, 2, &second) != 2)
            return false;
        seconds = true;
    }
    if (at != e || hour > 23 || minute > 59 || second > 59)
        return false;
    *fraction = double(hour * 3600 + minute * 60 + second) / 86400;
    *shape |= (seconds ? 2u : 1u) << 7;
    if (hourDigits == 2)
        *shape |= 1u << 9;
    return true;
}

// Days from 1 January 1970 of a date in the proleptic Gregorian calendar.
qint64 daysFromCivil(int year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const int era = year / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return qint64(era) * 146097 + dayOfEra - 719468;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The serial of a real date from 1 March 1900 (before it the spreadsheet's
// serials are off by one day, after its 29 February 1900) to 31 December 9999.
bool dateSerial(int year, int month, int day, double* serial) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    if (day > lengths[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0))
        return false;
    if (year == 1900 && month < 3)
        return false;
    *serial = double(daysFromCivil(year, month, day) - daysFromCivil(1899, 12, 30));
    return true;
}

// A date in `dayFirst` order or as ISO 8601, a four-digit year, each with
// an optional time after a space; or a time alone.
template <typename Char>
bool parseDate(const Char* b, const Char* e, bool dayFirst, Parsed* out) {
    if (b == e || !isDigit(*b))
        return false;
    quint32 shape = kDate;
    const Char* at = b;
    int first = 0;
    const int firstDigits = readDigits(at, e, 1, 4, &first);
    double value = 0;
    if (firstDigits == 4) {
        // ISO 8601: 2026-01-23
        int month = 0;
        int day = 0;
        if (at == e || *at != Char('-'))
            return false;
        ++at;
        if (readDigits(at, e, 2, 2, &month) != 2 || at == e || *at != Char('-'))
            return false;
        ++at;
        if (readDigits(at, e, 2, 2, &day) != 2 || !dateSerial(first, month, day, &value))
            return false;
        shape |= quint32(Iso) << 1;
    } else if (firstDigits && at != e && *at == Char(':')) {
        double fraction = 0;
        shape |= quint32(NoDate) << 1;
        if (!parseTime(b, e, &fraction, &shape))
            return false;
        out->value = fraction;
        out->shape = shape;
        return true;
    } else {
        if (!firstDigits || firstDigits > 2 || at == e)
            return false;
        const Char separator = *at;
        quint32 separatorBits = 0;
        if (separator == Char('/'))
            separatorBits = 0;
        else if (separator == Char('-'))
            separatorBits = 1;
        else if (separator == Char('.'))
            separatorBits = 2;
        else
            return false;
        ++at;
        int second = 0;
        const int secondDigits = readDigits(at, e, 1, 2, &second);
        if (!secondDigits || at == e || *at != separator)
            return false;
        ++at;
        int year = 0;
        if (readDigits(at, e, 4, 4, &year) != 4 || (at != e && isDigit(*at)))
            return false;
        const int day = dayFirst ? first : second;
        const int month = dayFirst ? second : first;
        if (!dateSerial(year, month, day, &value))
            return false;
        const int dayDigits = dayFirst ? firstDigits : secondDigits;
        const int monthDigits = dayFirst ? secondDigits : firstDigits;
        shape |= quint32(dayFirst ? DayFirst : MonthFirst) << 1;
        shape |= separatorBits << 3;
        if (dayDigits == 2)
            shape |= 1u << 5;
        if (monthDigits == 2)
            shape |= 1u << 6;
    }
    if (at != e) {
        double fraction = 0;
        if (*at != Char(' ') || !parseTime(at + 1, e, &fraction, &shape))
            return false;
        value += fraction;
    }
    out->value = value;
    out->shape = shape;
    return true;
}

bool isDateSeparator(char c) {
    return c == '/' || c == '-' || c == '.';
}

// A field's first character: only these can start a number or a date.
template <typename Char>
bool couldBeValue(Char first, const std::vector<std::basic_string<Char>>& currencies) {
    if (isDigit(first) || first == Char('-') || first == Char('('))
        return true;
    for (const std::basic_string<Char>& symbol : currencies) {
        if (symbol.front() == first)
            return true;
    }
    return false;
}

// What a field tells: for each reading, whether it holds and what it gives.
struct Readings {
    bool first = false;
    bool second = false;
    Parsed firstValue;
    Parsed secondValue;

    // It reads one way only.
    Told told() const {
        if (first && second)
            return Told::Nothing;
        return first ? Told::First : second ? Told::Second : Told::Nothing;
    }
    // Both hold and give different values ("1.234"; not "01/01/2026").
    bool twoWays() const { return first && second && firstValue.value != secondValue.value; }
    bool any() const { return first || second; }
    const Parsed& value() const { return first ? firstValue : secondValue; }
};

template <typename Char>
Readings numberReadings(const Char* b, const Char* e,
                        const std::vector<std::basic_string<Char>>& currencies) {
    Readings readings;
    readings.first = parseNumber(b, e, false, currencies, &readings.firstValue);
    readings.second = parseNumber(b, e, true, currencies, &readings.secondValue);
    return readings;
}

template <typename Char>
Readings dateReadings(const Char* b, const Char* e) {
    Readings readings;
    readings.first = parseDate(b, e, true, &readings.firstValue);
    readings.second = parseDate(b, e, false, &readings.secondValue);
    return readings;
}

Told together(Told a, Told b) {
    if (a == Told::Nothing || a == b)
        return b == Told::Nothing ? a : b;
    return b == Told::Nothing ? a : Told::Both;
}

std::vector<std::string> utf8Symbols(const QStringList& currencies) {
    std::vector<std::string> symbols;
    for (const QString& symbol : currencies)
        symbols.push_back(symbol.toStdString());
    return symbols;
}

std::vector<std::u16string> utf16Symbols(const QStringList& currencies) {
    std::vector<std::u16string> symbols;
    for (const QString& symbol : currencies)
        symbols.push_back(symbol.toStdU16String());
    return symbols;
}

// What each column of a table told so far, and its first witnesses.
struct ColumnWitnesses {
    ColumnReading told;
    QString numbers[2];
    qint64 numberLines[2] = {0, 0};
    QString dates[2];
    qint64 dateLines[2] = {0, 0};
    // A field that could be a value other than a plain decimal ("-12",
    // "117918.70"), or a plain one with a point, which the decimal comma
    // reads as a group.
    bool special = false;
    bool pointed = false;
};

void witness(Told told, const char* b, const char* e, const LineTable& table, int record,
             QString* fields, qint64* lines) {
    if (told != Told::First && told != Told::Second)
        return;
    const int k = told == Told::First ? 0 : 1;
    if (lines[k] == 0) {
        fields[k] = QString::fromUtf8(b, int(e - b));
        lines[k] = table.sourceLine(record);
    }
}

QByteArray quoted(const QString& symbol, bool space, bool after) {
    QByteArray text = symbol.toUtf8();
    if (space)
        text = after ? " " + text : text + " ";
    return "\"" + text + "\"";
}

// The format that shows a value of `shape` as its field was written.
CustomFormat formatOfShape(quint32 shape, const QStringList& currencies, int* plainKey) {
    CustomFormat format;
    *plainKey = -2;
    if (shape & kDate) {
        const quint32 order = (shape >> 1) & 3;
        const char separators[] = {'/', '-', '.'};
        QByteArray separator(1, separators[(shape >> 3) & 3]);
        if (separator == "/")
            separator = "\\/";  // a literal slash, not the reader's own date separator
        const QByteArray day = shape & (1u << 5) ? "dd" : "d";
        const QByteArray month = shape & (1u << 6) ? "mm" : "m";
        QByteArray code;
        if (order == DayFirst)
            code = day + separator + month + separator + "yyyy";
        else if (order == MonthFirst)
            code = month + separator + day + separator + "yyyy";
        else if (order == Iso)
            code = "yyyy-mm-dd";
        const quint32 time = (shape >> 7) & 3;
        if (time) {
            if (!code.isEmpty())
                code += ' ';
            code += shape & (1u << 9) ? "hh:mm" : "h:mm";
            if (time == 2)
                code += ":ss";
        }
        format.code = code;
        format.date = true;
        format.characters = int(code.size() - code.count('\\'));
        return format;
    }
    const int decimals = int((shape >> 1) & 31);
    if (!(shape & kNumberDecoration)) {
        *plainKey = decimals > 0 ? decimals : shape & kLongInteger ? 0 : kGeneralFormat;
        return format;
    }
    QByteArray body = shape & kGrouped ? "#,##0" : "0";
    if (decimals > 0)
        body += "." + QByteArray(decimals, '0');
    int characters = 0;
    if (shape & kPercent) {
        body += '%';
        ++characters;
    }
    const int currency = int((shape >> kCurrencyShift) & 3);
    if (currency > 0 && currency <= currencies.size()) {
        const bool after = shape & kCurrencyAfter;
        const bool space = shape & kCurrencySpace;
        const QByteArray symbol = quoted(currencies[currency - 1], space, after);
        body = after ? body + symbol : symbol + body;
        characters += int(currencies[currency - 1].size()) + (space ? 1 : 0);
    }
    if (shape & kParentheses) {
        body = body + ";(" + body + ")";
        characters += 2;
    }
    format.code = body;
    format.decimals = decimals;
    format.grouped = shape & kGrouped;
    format.characters = characters;
    return format;
}

}  // namespace

TableReading readingOf(const LineTable& table, const ValueSettings& settings) {
    TableReading reading;
    reading.settings = settings;
    if (!settings.reads)
        return reading;
    const std::vector<std::string> currencies = utf8Symbols(settings.currencies);
    std::vector<ColumnWitnesses> columns;
    const char separator = table.fieldSeparator();
    for (int i = 0; i < table.count(); ++i) {
        const char* const line = table.lineData(i);
        const char* const lineEnd = line + table.lineSize(i);
        int column = 0;
        for (const char* b = line; b <= lineEnd; ++column) {
            const char* e =
                static_cast<const char*>(std::memchr(b, separator, size_t(lineEnd - b)));
            if (!e)
                e = lineEnd;
            if (b != e && couldBeValue(*b, currencies)) {
                // One look at the field: whether it is plain (digits and at
                // most one point after a digit or "-"), and whether it holds
                // a point or a comma, as only these make a number read one
                // way and not the other.
                bool plain = isDigit(*b) || *b == '-';
                int points = 0;
                bool comma = false;
                for (const char* k = b + 1; k < e; ++k) {
                    if (*k == '.')
                        ++points;
                    else if (*k == ',')
                        comma = true;
                    else if (!isDigit(*k))
                        plain = false;
                }
                plain = plain && points <= 1 && !comma;
                if (columns.size() <= size_t(column))
                    columns.resize(size_t(column) + 1);
                ColumnWitnesses& c = columns[size_t(column)];
                if (plain)
                    c.pointed = c.pointed || points == 1;
                else
                    c.special = true;
                const Readings numbers =
                    points || comma ? numberReadings(b, e, currencies) : Readings();
                // Only "23/01/2026" or "1.2.2026" says how dates are written.
                const bool dayOrMonth = !plain && isDigit(*b) && e - b >= 8 &&
                                        (isDateSeparator(b[1]) || isDateSeparator(b[2]));
                const Readings dates = dayOrMonth ? dateReadings(b, e) : Readings();
                const Told toldNumbers = numbers.told();
                const Told toldDates = dates.told();
                if (toldNumbers != Told::Nothing || toldDates != Told::Nothing) {
                    c.told.numbers = together(c.told.numbers, toldNumbers);
                    c.told.dates = together(c.told.dates, toldDates);
                    witness(toldNumbers, b, e, table, i, c.numbers, c.numberLines);
                    witness(toldDates, b, e, table, i, c.dates, c.dateLines);
                }
            }
            b = e + 1;
        }
    }
    for (size_t c = 0; c < columns.size(); ++c) {
        const ColumnWitnesses& w = columns[c];
        reading.columns.push_back(w.told);
        // A column of plain decimals the server reads as it always has,
        // unless the decimal comma could read their point as a group.
        const Told numbers = w.told.numbers != Told::Nothing ? w.told.numbers
                             : settings.decimalComma         ? Told::Second
                                                             : Told::First;
        reading.readColumns.push_back(w.special || (w.pointed && numbers != Told::First));
        if (w.told.numbers == Told::Both)
            reading.conflicts.push_back(
                {int(c), false, w.numbers[0], w.numberLines[0], w.numbers[1], w.numberLines[1]});
        if (w.told.dates == Told::Both)
            reading.conflicts.push_back(
                {int(c), true, w.dates[0], w.dateLines[0], w.dates[1], w.dateLines[1]});
    }
    return reading;
}

FieldReader::FieldReader(const TableReading& reading) : reading_(reading) {
    currencies_ = utf16Symbols(reading.settings.currencies);
}

int FieldReader::formatOf(quint32 shape) {
    for (const auto& known : formats_) {
        if (known.first == shape)
            return known.second;
    }
    int key = 0;
    const CustomFormat format = formatOfShape(shape, reading_.settings.currencies, &key);
    if (key == -2)
        key = customFormatKey(format);
    formats_.emplace_back(shape, key);
    return key;
}

FieldReading FieldReader::read(QStringView field, int column) {
    FieldReading result;
    if (!reading_.settings.reads || field.isEmpty())
        return result;
    const char16_t* const b = field.utf16();
    const char16_t* const e = b + field.size();
    if (!couldBeValue(*b, currencies_))
        return result;
    const ColumnReading told = reading_.column(column);
    Told numbers = told.numbers;
    if (numbers == Told::Nothing)
        numbers = reading_.settings.decimalComma ? Told::Second : Told::First;
    Told dates = told.dates;
    if (dates == Told::Nothing)
        dates = reading_.settings.dayFirst ? Told::First : Told::Second;

    // A plain decimal the server reads as it always has: "-12", "117918.70";
    // under the decimal comma only where no point could be a separator.
    if (numbers != Told::Both && (isDigit(*b) || *b == u'-')) {
        const char16_t* at = b + 1;
        bool point = false;
        for (; at != e && (isDigit(*at) || (*at == u'.' && !point)); ++at)
            point = point || *at == u'.';
        if (at == e && (numbers == Told::First || !point))
            return result;
    }

    Parsed parsed;
    bool found = false;
    // In a column that said both, a field that reads two ways stays text.
    const auto takeOneWay = [&](const Readings& readings) {
        if (readings.twoWays())
            return false;
        found = readings.any();
        parsed = readings.value();
        return true;
    };
    if (numbers == Told::Both) {
        if (!takeOneWay(numberReadings(b, e, currencies_))) {
            result.kind = FieldReading::KeptText;
            return result;
        }
    } else {
        found = parseNumber(b, e, numbers == Told::Second, currencies_, &parsed);
    }
    if (!found && isDigit(*b)) {
        if (dates == Told::Both) {
            if (!takeOneWay(dateReadings(b, e))) {
                result.kind = FieldReading::KeptText;
                return result;
            }
        } else {
            found = parseDate(b, e, dates == Told::First, &parsed);
        }
    }
    if (!found)
        return result;
    result.kind = FieldReading::Number;
    result.number.number = parsed.value;
    result.number.format = formatOf(parsed.shape);
    result.number.date = parsed.shape & kDate;
    return result;
}

}  // namespace harvelo
