// The reading of numbers and dates on any text never crashes and holds
// together: the first byte picks the settings (vi-VN, en-US, de-DE) and the
// delimiter (";" or ","), the rest is the file. A column's look before the
// first cell and the reading of each field agree: a field is kept as text
// only in a column whose fields said both conventions; what is read is a
// finite number, a date within 1 March 1900 and 31 December 9999 (or a time
// of day), with a format the process knows.
#include "core/textreader.h"
#include "core/valuereading.h"
#include "fuzz/fuzzcheck.h"

#include <cmath>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace harvelo;
    if (size == 0)
        return 0;
    static const char* const locales[] = {"vi-VN", "en-US", "de-DE"};
    TextFormat format;
    format.delimiter = data[0] & 4 ? ',' : ';';
    FUZZ_CHECK(valueSettingsNamed(QString::fromLatin1(locales[data[0] % 3]), &format.values));
    const Result<LineTable> lines =
        parseTextLines(QByteArray(reinterpret_cast<const char*>(data + 1), int(size - 1)), format);
    if (!lines.ok())
        return 0;
    const LineTable& table = lines.value();
    const TableReading reading = readingOf(table, format.values);
    FieldReader reader(reading);
    std::vector<QString> fields;
    for (int i = 0; i < table.count(); ++i) {
        const int count = table.fields(i, fields);
        for (int f = 0; f < count; ++f) {
            const FieldReading read = reader.read(fields[size_t(f)], f);
            const ColumnReading told = reading.column(f);
            if (read.kind == FieldReading::KeptText)
                FUZZ_CHECK(told.numbers == Told::Both || told.dates == Told::Both);
            if (read.kind != FieldReading::Number)
                continue;
            FUZZ_CHECK(std::isfinite(read.number.number));
            FUZZ_CHECK(!fields[size_t(f)].isEmpty());
            const int key = read.number.format;
            FUZZ_CHECK(key >= kGeneralFormat);
            if (key >= kFirstCustomFormat)
                FUZZ_CHECK(!customFormat(key).code.isEmpty());
            else
                FUZZ_CHECK(key <= kMaxDecimalPlaces);
            if (read.number.date) {
                // A time alone is below 1; a date from 1 March 1900 is 61 on.
                FUZZ_CHECK(read.number.number >= 0 && read.number.number < 2958466);
                FUZZ_CHECK(read.number.number < 1 || read.number.number >= 61);
                FUZZ_CHECK(customFormat(key).date);
            }
        }
    }
    return 0;
}
