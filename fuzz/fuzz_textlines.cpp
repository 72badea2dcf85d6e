// parseTextLines() on arbitrary bytes never crashes, and what it accepts holds
// together: every line is non-empty text without a line feed or NUL, source
// line numbers go up, and a line's text encodes back to exactly its bytes.
// Its fields, from splitFieldsInto() into values (which the conversion uses,
// reusing its values from line to line), are exactly the pieces between its
// commas; texts handed out for an earlier line keep their text. A refusal
// names a line.
#include "core/textreader.h"
#include "fuzz/fuzzcheck.h"
#include "tests/support/tablerecords.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace harvelo;
    const Result<LineTable> result =
        parseTextLines(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    if (!result.ok()) {
        FUZZ_CHECK(!result.error().message.isEmpty());
        FUZZ_CHECK(result.error().line >= 1);
        return 0;
    }
    const LineTable& table = result.value();
    FUZZ_CHECK(table.count() <= kMaxLines);
    qint64 previous = 0;
    std::vector<QVariant> reused;
    QStringList earlier;  // copies of the last line's fields, sharing their data
    QList<QByteArray> earlierPieces;
    for (int i = 0; i < table.count(); ++i) {
        const QByteArray bytes(table.lineData(i), table.lineSize(i));
        FUZZ_CHECK(!bytes.isEmpty());
        FUZZ_CHECK(!bytes.contains('\n') && !bytes.contains('\0'));
        FUZZ_CHECK(table.sourceLine(i) > previous);
        previous = table.sourceLine(i);

        const QList<QByteArray> pieces = bytes.split(',');
        const QString line = tableLine(table, i);
        FUZZ_CHECK(line.toUtf8() == bytes);
        const QStringList fields = line.split(QLatin1Char(','));
        FUZZ_CHECK(fields.size() == pieces.size());
        for (int f = 0; f < fields.size(); ++f)
            FUZZ_CHECK(fields[f].toUtf8() == pieces[f]);

        const int count = splitFieldsInto(table.lineData(i), table.lineSize(i), reused);
        FUZZ_CHECK(count == pieces.size() && reused.size() >= size_t(count));
        for (int f = 0; f < count; ++f)
            FUZZ_CHECK(reused[size_t(f)].toString().toUtf8() == pieces[f]);
        for (int f = 0; f < earlier.size(); ++f)
            FUZZ_CHECK(earlier[f].toUtf8() == earlierPieces[f]);
        earlier.clear();
        for (int f = 0; f < count; ++f)
            earlier << reused[size_t(f)].toString();
        earlierPieces = pieces;
    }
    return 0;
}
