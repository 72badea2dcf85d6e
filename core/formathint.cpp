#include "core/formathint.h"

#include "core/quotedfields.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace harvelo {

namespace {

bool holds(const LineTable& table, int index, char c) {
    return std::memchr(table.lineData(index), c, size_t(table.lineSize(index))) != nullptr;
}

// Reads the lines that hold quotes as quoted records would be read, up to the
// first field that quoting would keep whole and the plain split cuts. Text
// that quoting refuses ends the look: such a file is no better off with it.
FormatHint quotedFieldHint(const LineTable& table, char delimiter) {
    QuotedFieldReader reader(delimiter);
    QByteArray scratch;
    for (int i = 0; i < table.count(); ++i) {
        if (reader.inQuotes()) {
            scratch.append('\n');
        } else {
            if (!holds(table, i, '"'))
                continue;
            scratch.clear();
            reader.startRecord(table.sourceLine(i));
        }
        if (reader.addLine(table.lineData(i), table.lineSize(i), table.sourceLine(i), scratch)
                .isError())
            break;
        if (const qint64 line = reader.firstDelimiterInQuotes())
            return {FormatHint::Kind::QuotedDelimiter, line, delimiter, 0};
        if (const qint64 line = reader.firstLineBreakInQuotes())
            return {FormatHint::Kind::QuotedLineBreak, line, delimiter, 0};
    }
    return {};
}

// A file without a single comma whose lines all hold the same number of one
// of the other usual separators.
FormatHint otherDelimiterHint(const LineTable& table) {
    static const char candidates[] = {';', '\t', '|'};
    if (table.count() == 0)
        return {};
    int counts[std::size(candidates)] = {};
    bool even[std::size(candidates)] = {true, true, true};
    for (int i = 0; i < table.count(); ++i) {
        if (holds(table, i, ','))
            return {};
        const char* begin = table.lineData(i);
        const char* end = begin + table.lineSize(i);
        for (size_t c = 0; c < std::size(candidates); ++c) {
            const int count = int(std::count(begin, end, candidates[c]));
            if (i == 0)
                counts[c] = count;
            else if (count != counts[c])
                even[c] = false;
        }
    }
    for (size_t c = 0; c < std::size(candidates); ++c) {
        if (even[c] && counts[c] > 0)
            return {FormatHint::Kind::OtherDelimiter, 0, candidates[c], counts[c]};
    }
    return {};
}

}  // namespace

FormatHint formatHint(const LineTable& table, const TextFormat& format) {
    if (format.quoted)
        return {};
    if (FormatHint hint = quotedFieldHint(table, format.delimiter); hint.isHint())
        return hint;
    if (format.delimiter == ',')
        return otherDelimiterHint(table);
    return {};
}

FormatHint encodingHint(TextEncoding encoding) {
    FormatHint hint;
    hint.kind = FormatHint::Kind::OtherEncoding;
    hint.encoding = encoding;
    return hint;
}

}  // namespace harvelo
