/*
 * Splits records with a two-state scan: outside quotes it searches for the delimiter, inside them
 * for the next quote. The state outlives each addLine() call, so lines must come in order, and a
 * caller whose input ends while inQuotes() holds gets its error from unterminated().
 */
#include "core/quotedfields.h"

#include "common/messages.h"

#include <cstring>

namespace harvelo {

void QuotedFieldReader::startRecord(qint64 lineNo) {
    field_ = 0;
    recordLine_ = lineNo;
}

Error QuotedFieldReader::addLine(const char* text, qint64 size, qint64 lineNo, QByteArray& out) {
    const auto find = [&](char c, qint64 from) -> qint64 {
        const void* hit = std::memchr(text + from, c, size_t(size - from));
        return hit ? static_cast<const char*>(hit) - text : size;
    };
    qint64 pos = 0;
    for (;;) {
        if (!inQuotes_) {
            // pos is at the start of a field whenever this is tested, so a quote further into
            // unquoted text is copied as it stands.
            if (pos < size && text[pos] == '"') {
                inQuotes_ = true;
                delimiterInQuotes_ = false;
                quoteLine_ = lineNo;
                ++pos;
            } else {
                const qint64 end = find(delimiter_, pos);
                out.append(text + pos, int(end - pos));
                // After a trailing delimiter pos equals size, and the next pass ends here with an
                // empty last field.
                if (end == size)
                    return Error();
                out.append('\0');
                ++field_;
                pos = end + 1;
                continue;
            }
        }
        const qint64 quote = find('"', pos);
        // Adds up over doubled quotes and continued lines; only an opening quote resets it.
        if (std::memchr(text + pos, delimiter_, size_t(quote - pos)))
            delimiterInQuotes_ = true;
        out.append(text + pos, int(quote - pos));
        if (quote == size)
            return Error();  // the field goes on after the line break
        // "a""b" gives a"b; a quote that is the line's last byte closes the field.
        if (quote + 1 < size && text[quote + 1] == '"') {
            out.append('"');
            pos = quote + 2;
            continue;
        }
        inQuotes_ = false;
        // Noted only at the closing quote, so a field left open never counts.
        if (!firstDelimiterInQuotes_ && delimiterInQuotes_)
            firstDelimiterInQuotes_ = quoteLine_;
        if (!firstLineBreakInQuotes_ && quoteLine_ != lineNo)
            firstLineBreakInQuotes_ = quoteLine_;
        pos = quote + 1;
        if (pos == size)
            return Error();
        if (text[pos] != delimiter_)
            return Error(ErrorKind::BadQuoting,
                         Messages::tr("field %1: text follows its closing quote; a quote "
                                      "inside a quoted field is written twice (\"\")")
                             .arg(field_ + 1),
                         recordLine_);
        out.append('\0');
        ++field_;
        ++pos;
    }
}

Error QuotedFieldReader::unterminated() const {
    return Error(ErrorKind::BadQuoting,
                 Messages::tr("field %1 opens a quote that is never closed").arg(field_ + 1),
                 quoteLine_);
}

}  // namespace harvelo
