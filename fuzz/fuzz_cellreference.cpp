// Column letters and A1 references, both ways. The first 8 bytes are a field
// index and a row for columnName()/cellName(); the rest is a text for the
// server's parseCellReference(). Whatever names a cell must read back as that
// cell, and nothing outside the sheet may name one.
#include "common/cellnames.h"
#include "fuzz/fuzzcheck.h"
#include "spreadsheet/cellreference.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void checkIndexAndRow(int32_t index, int32_t row) {
    const QString name = harvelo::columnName(index);
    const bool inSheet = index >= 0 && index < harvelo::kMaxColumns;
    FUZZ_CHECK(name.isEmpty() != inSheet);
    if (inSheet) {
        FUZZ_CHECK(name.size() <= 3);
        qint64 value = 0;
        for (QChar c : name) {
            FUZZ_CHECK(c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
            value = value * 26 + (c.unicode() - u'A' + 1);
        }
        FUZZ_CHECK(value - 1 == index);
    }

    // Rows count from 1 here, from 0 in cellName(); no row below 1 names one.
    const QString reference = harvelo::cellName(row >= 1 ? row - 1 : -1, index);
    const bool hasCell = inSheet && row >= 1 && row <= harvelo::kMaxRows;
    FUZZ_CHECK(!reference.isEmpty() == hasCell);
    if (!hasCell)
        return;
    FUZZ_CHECK(reference == name + QString::number(row));
    const harvelo::spreadsheet::CellReference parsed =
        harvelo::spreadsheet::parseCellReference(reference);
    FUZZ_CHECK(parsed.ok() && parsed.column == index && parsed.row == row - 1);
}

void checkText(const QString& text) {
    const harvelo::spreadsheet::CellReference parsed =
        harvelo::spreadsheet::parseCellReference(text);
    // The same text in a buffer of its own length, with no terminator after
    // it, so that reading past a text's end is caught.
    const std::vector<char16_t> exact(text.utf16(), text.utf16() + text.size());
    const harvelo::spreadsheet::CellReference viewed = harvelo::spreadsheet::parseCellReference(
        QStringView(exact.data(), qsizetype(exact.size())));
    FUZZ_CHECK(viewed.ok() == parsed.ok() && viewed.error == parsed.error);
    if (!parsed.ok()) {
        FUZZ_CHECK(!parsed.error.isEmpty());
        return;
    }
    FUZZ_CHECK(parsed.row >= 0 && parsed.row < harvelo::spreadsheet::kMaxRows);
    FUZZ_CHECK(parsed.column >= 0 && parsed.column < harvelo::spreadsheet::kMaxColumns);
    FUZZ_CHECK(harvelo::spreadsheet::cellName(parsed.row, parsed.column) == text.toUpper());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8)
        return 0;
    int32_t index;
    int32_t row;
    std::memcpy(&index, data, 4);
    std::memcpy(&row, data + 4, 4);
    checkIndexAndRow(index, row);
    checkText(QString::fromUtf8(reinterpret_cast<const char*>(data) + 8, int(size - 8)));
    return 0;
}
