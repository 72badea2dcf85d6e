#include "spreadsheet/cellvalue.h"

#include <charconv>
#include <iterator>

namespace spreadsheet {

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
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

    int i = text[0] == u'-' ? 1 : 0;
    const int integerStart = i;
    while (i < size && isDigit(text[i]))
        ++i;
    const int integerDigits = i - integerStart;
    if (integerDigits == 0 || (integerDigits > 1 && text[integerStart] == u'0'))
        return cell;

    int pointAt = -1;
    if (i < size) {
        if (text[i] != u'.')
            return cell;
        pointAt = i++;
        const int fractionStart = i;
        while (i < size && isDigit(text[i]))
            ++i;
        if (i != size || i == fractionStart || size - fractionStart > kMaxNumberPlaces)
            return cell;
    }

    int firstNonZero = integerStart;
    while (firstNonZero < size && (text[firstNonZero] == u'0' || text[firstNonZero] == u'.'))
        ++firstNonZero;
    if (firstNonZero == size) {
        if (integerStart == 1)
            return cell;  // "-0", "-0.00": a negative zero is kept as written
    } else {
        const int significant = size - firstNonZero - (pointAt > firstNonZero ? 1 : 0);
        if (significant > kMaxSignificantDigits)
            return cell;
    }

    const int decimals = pointAt >= 0 ? size - pointAt - 1 : 0;
    double value = 0;
    if (decimals < int(std::size(kPowersOfTen))) {
        // At most 15 significant digits make an integer below 2^53, and a
        // power of ten up to 10^22 is exact too: one division of two exact
        // doubles is correctly rounded, the same double as from_chars gives.
        qint64 digits = 0;
        for (int k = integerStart; k < size; ++k) {
            if (k != pointAt)
                digits = digits * 10 + (text[k].unicode() - u'0');
        }
        value = double(digits) / kPowersOfTen[decimals];
        if (integerStart == 1)
            value = -value;
    } else {
        char ascii[kMaxNumberLength];
        for (int k = 0; k < size; ++k)
            ascii[k] = char(text[k].unicode());
        const auto parsed = std::from_chars(ascii, ascii + size, value);
        if (parsed.ec != std::errc() || parsed.ptr != ascii + size)
            return cell;
    }

    cell.kind = CellKind::Number;
    cell.number = value;
    if (pointAt >= 0)
        cell.decimals = size - pointAt - 1;
    else
        cell.decimals = integerDigits <= kMaxGeneralDigits ? kGeneralFormat : 0;
    return cell;
}

}  // namespace spreadsheet
