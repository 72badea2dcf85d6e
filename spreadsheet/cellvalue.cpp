#include "spreadsheet/cellvalue.h"

#include <iterator>

namespace spreadsheet {

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
static_assert(kMaxNumberPlaces < int(std::size(kPowersOfTen)));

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
    // they are checked, and a text stops being a number at its first fault
    // (every fault leaves it text).
    const char16_t* c = text.utf16();
    const bool negative = c[0] == u'-';
    const int integerStart = negative ? 1 : 0;
    qint64 digits = 0;    // every digit, the point left out
    int significant = 0;  // digits from the first one that is not 0 on
    // Adds the digit at `i`; false for a character that is no digit, or a
    // digit past the significant ones a cell keeps.
    const auto addDigit = [&](int i) {
        const unsigned digit = unsigned(c[i]) - u'0';
        if (digit > 9)
            return false;
        digits = digits * 10 + digit;
        significant += digits != 0 ? 1 : 0;
        return significant <= kMaxSignificantDigits;
    };
    int i = integerStart;
    while (i < size && addDigit(i))
        ++i;
    const int integerDigits = i - integerStart;
    if (integerDigits == 0 || (integerDigits > 1 && c[integerStart] == u'0'))
        return cell;

    int decimals = 0;
    const bool point = i < size;
    if (point) {
        if (c[i] != u'.')
            return cell;
        const int fractionStart = ++i;
        while (i < size && addDigit(i))
            ++i;
        decimals = size - fractionStart;
        if (i != size || decimals == 0 || decimals > kMaxNumberPlaces)
            return cell;
    }
    if (significant == 0 && negative)
        return cell;  // "-0", "-0.00": a negative zero is kept as written

    // At most 15 significant digits make an integer below 2^53, and a power
    // of ten up to 10^22 is exact too: one division of two exact doubles is
    // correctly rounded, the same double as from_chars gives.
    const double value = double(digits) / kPowersOfTen[decimals];
    cell.kind = CellKind::Number;
    cell.number = negative ? -value : value;
    if (point)
        cell.decimals = decimals;
    else
        cell.decimals = integerDigits <= kMaxGeneralDigits ? kGeneralFormat : 0;
    return cell;
}

}  // namespace spreadsheet
