// classifyCell() on any text never crashes and stays consistent: only an empty
// text is empty, and a number prints back, with the decimal places of its
// format, to exactly the text it came from (so nothing is rounded or
// reformatted on the way into the workbook).
#include "fuzz/fuzzcheck.h"
#include "spreadsheet/cellvalue.h"

#include <QString>

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace harvelo::spreadsheet;
    // Odd sizes read as UTF-8, even ones as UTF-16 units, to reach any QChar.
    const QString text = size % 2
                             ? QString::fromUtf8(reinterpret_cast<const char*>(data), int(size))
                             : QString(reinterpret_cast<const QChar*>(data), int(size / 2));
    const CellValue cell = classifyCell(text);
    FUZZ_CHECK((cell.kind == CellKind::Empty) == text.isEmpty());
    if (cell.kind != CellKind::Number)
        return 0;

    FUZZ_CHECK(std::isfinite(cell.number));
    FUZZ_CHECK(cell.decimals == kGeneralFormat ||
               (cell.decimals >= 0 && cell.decimals <= kMaxNumberPlaces));
    const int decimals = cell.decimals == kGeneralFormat ? 0 : cell.decimals;
    FUZZ_CHECK(QString::number(cell.number, 'f', decimals) == text);
    // General shows an integer in full only up to 11 digits.
    if (cell.decimals == kGeneralFormat)
        FUZZ_CHECK(std::fabs(cell.number) < 1e11);
    const QByteArray code = numberFormatCode(cell.decimals);
    FUZZ_CHECK(cell.decimals == kGeneralFormat
                   ? code.isEmpty()
                   : code == (decimals ? "0." + QByteArray(decimals, '0') : QByteArray("0")));
    return 0;
}
