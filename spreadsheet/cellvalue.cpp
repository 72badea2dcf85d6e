#include "spreadsheet/cellvalue.h"

#include <charconv>

namespace spreadsheet {

namespace {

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

    // The longest text that can pass: sign, 15 integer digits, point, 30 places.
    constexpr int kMaxNumberLength = 1 + kMaxSignificantDigits + 1 + kMaxDecimalPlaces;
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
        if (i != size || i == fractionStart || size - fractionStart > kMaxDecimalPlaces)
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

    char ascii[kMaxNumberLength];
    for (int k = 0; k < size; ++k)
        ascii[k] = char(text[k].unicode());
    double value = 0;
    const auto parsed = std::from_chars(ascii, ascii + size, value);
    if (parsed.ec != std::errc() || parsed.ptr != ascii + size)
        return cell;

    cell.kind = CellKind::Number;
    cell.number = value;
    if (pointAt >= 0)
        cell.decimals = size - pointAt - 1;
    else
        cell.decimals = integerDigits <= kMaxGeneralDigits ? kGeneralFormat : 0;
    return cell;
}

}  // namespace spreadsheet
