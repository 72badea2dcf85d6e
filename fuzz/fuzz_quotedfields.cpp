// parseTextLines() with quoting on arbitrary bytes (the first byte picks the
// delimiter) never crashes, and what it accepts holds together: records start
// on increasing lines, writing their fields back as quoted CSV and reading
// that again gives the same fields (unless a field holds CR LF), and text without a single quote
// reads as the plain split at the delimiter does. A refusal names a line. The hint the plain
// reading gives never crashes and names a line when it is about quotes.
#include "core/formathint.h"
#include "core/textreader.h"
#include "fuzz/fuzzcheck.h"
#include "tests/support/tablerecords.h"

#include <cstdint>
#include <vector>

namespace {

using namespace harvelo;

QByteArray quotedCsv(const QList<QStringList>& records, char delimiter) {
    QByteArray out;
    for (const QStringList& record : records) {
        for (int f = 0; f < record.size(); ++f) {
            if (f > 0)
                out += delimiter;
            out += '"' + record[f].toUtf8().replace('"', "\"\"") + '"';
        }
        out += '\n';
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const char delimiters[] = {',', ';', '\t', '|'};
    TextFormat format;
    format.delimiter = delimiters[data[0] % 4];
    format.quoted = true;
    const QByteArray text(reinterpret_cast<const char*>(data) + 1, int(size - 1));

    const Result<LineTable> quoted = parseTextLines(text, format);
    TextFormat plainFormat = format;
    plainFormat.quoted = false;
    const Result<LineTable> plain = parseTextLines(text, plainFormat);
    if (plain.ok()) {
        const FormatHint hint = formatHint(plain.value(), plainFormat);
        if (hint.kind == FormatHint::Kind::QuotedDelimiter ||
            hint.kind == FormatHint::Kind::QuotedLineBreak)
            FUZZ_CHECK(hint.line >= 1 && hint.delimiter == format.delimiter);
    }
    if (!quoted.ok()) {
        FUZZ_CHECK(!quoted.error().message.isEmpty());
        FUZZ_CHECK(quoted.error().line >= 1);
        return 0;
    }
    const LineTable& table = quoted.value();
    qint64 previous = 0;
    for (int i = 0; i < table.count(); ++i) {
        FUZZ_CHECK(table.sourceLine(i) > previous);
        previous = table.sourceLine(i);
    }

    // A field can hold CR LF only where the source had CR CR LF, which quoted
    // CSV cannot write back: the CR before a line feed is the line end's.
    const QList<QStringList> records = tableRecords(table);
    const QByteArray written = quotedCsv(records, format.delimiter);
    if (!written.contains("\r\n")) {
        const Result<LineTable> again = parseTextLines(written, format);
        FUZZ_CHECK(again.ok());
        FUZZ_CHECK(tableRecords(again.value()) == records);
    }

    if (!text.contains('"')) {
        FUZZ_CHECK(plain.ok());
        FUZZ_CHECK(tableRecords(plain.value()) == records);
    }
    return 0;
}
