#include "spreadsheet/cellvalue.h"

#include <iterator>

namespace harvelo::spreadsheet {

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
static_assert(kMaxNumberPlaces < int(std::size(kPowersOfTen)));

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

CellValue classifyCell(QStringView text) {
    CellValue cell;
    const int size = int(text.size());
    if (size == 0)
        return cell;
    cell.kind = CellKind::Text;

    // The longest text that can pass: sign, 15 integer digits, point, 20 places.
    constexpr int kMaxNumberLength = 1 + kMaxSignificantDigits + 1 + kMaxNumberPlaces;
    if (size > kMaxNumberLength)
        return cell;

    // One pass over the text: the digits are gathered into an integer as
    // they are checked (it wraps only past the 15 significant digits a number
    // may have, which is checked at the end), and a text stops being a number
    // at its first fault (every fault leaves it text).
    const char16_t* const c = text.utf16();
    const char16_t* const end = c + size;
    const bool negative = c[0] == u'-';
    const char16_t* const integer = c + (negative ? 1 : 0);
    // Most texts are words or codes: turned away at their first characters.
    if (integer == end || !isDigit(*integer))
        return cell;
    // An integer part other than "0" has no leading zero ("007" is a code).
    if (*integer == u'0' && integer + 1 != end && isDigit(integer[1]))
        return cell;
    quint64 digits = 0;  // every digit, the point left out
    const char16_t* at = integer;
    for (unsigned digit; at != end && (digit = unsigned(*at) - u'0') <= 9; ++at)
        digits = digits * 10 + digit;
    const int integerDigits = int(at - integer);

    int decimals = 0;
    const bool point = at != end;
    if (point) {
        if (*at != u'.')
            return cell;
        const char16_t* const fraction = ++at;
        for (unsigned digit; at != end && (digit = unsigned(*at) - u'0') <= 9; ++at)
            digits = digits * 10 + digit;
        decimals = int(end - fraction);
        if (at != end || decimals == 0 || decimals > kMaxNumberPlaces)
            return cell;
    }
    // The significant digits run from the first that is not 0 to the end; an
    // integer part other than "0" starts them.
    int significant = integerDigits + decimals;
    if (*integer == u'0') {
        significant = decimals;
        for (const char16_t* k = integer + 2; k < end && *k == u'0'; ++k)
            --significant;
    }
    if (significant > kMaxSignificantDigits)
        return cell;
    if (significant == 0 && negative)
        return cell;  // "-0", "-0.00": a negative zero is kept as written

    // At most 15 significant digits make an integer below 2^53, and a power
    // of ten up to 10^22 is exact too: one division of two exact doubles is
    // correctly rounded, the same double as from_chars gives. (Converted as
    // signed, which takes one instruction where unsigned takes several.)
    const double value = double(qint64(digits)) / kPowersOfTen[decimals];
    cell.kind = CellKind::Number;
    cell.number = negative ? -value : value;
    if (point)
        cell.decimals = decimals;
    else
        cell.decimals = integerDigits <= kMaxGeneralDigits ? kGeneralFormat : 0;
    return cell;
}

}  // namespace harvelo::spreadsheet
