#include "core/texttable.h"

#include "common/varianttext.h"
#include "core/utf8decoding.h"

#include <QtAlgorithms>

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace harvelo {

QString encodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return QStringLiteral("UTF-8");
        case TextEncoding::Utf16:
            return QStringLiteral("UTF-16");
        case TextEncoding::Utf16LittleEndian:
            return QStringLiteral("UTF-16LE");
        case TextEncoding::Utf16BigEndian:
            return QStringLiteral("UTF-16BE");
        case TextEncoding::Windows1258:
            return QStringLiteral("windows-1258");
        case TextEncoding::Windows1252:
            return QStringLiteral("windows-1252");
    }
    return QString();
}

qint64 LineTable::sourceLine(int index) const {
    const auto after =
        std::upper_bound(lineJumps_.begin(), lineJumps_.end(), index,
                         [](int wanted, const LineJump& jump) { return wanted < jump.index; });
    if (after == lineJumps_.begin())
        return index + 1;
    const LineJump& jump = *(after - 1);
    return jump.line + (index - jump.index);
}

void LineTable::noteSourceLine(int index, qint64 line) {
    const qint64 expected =
        lineJumps_.empty() ? index + 1 : lineJumps_.back().line + (index - lineJumps_.back().index);
    if (line != expected)
        lineJumps_.push_back({index, line});
}

int LineTable::fields(int index, std::vector<QString>& out) const {
    return splitFieldsInto(lineData(index), lineSize(index), out, fieldSeparator_);
}

int LineTable::fields(int index, std::vector<QVariant>& out) const {
    return splitFieldsInto(lineData(index), lineSize(index), out, fieldSeparator_);
}

namespace {

// A field is written in place whether it is a string or a value holding one.
QString& rewritableText(QString& slot) {
    return slot;
}
using harvelo::rewritableText;

// Calls found(at) for the offset of every `separator` in [s, s + n), in order.
template <class Found>
void forEachSeparator(const char* s, int n, char separator, Found&& found) {
    int at = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time, a bit for each separator: a record is searched
    // once, not once a field. The bytes after the last whole block are the
    // end of the block that ends with the record, its bits for the bytes
    // already searched shifted out.
    if (n >= 16) {
        const __m128i wanted = _mm_set1_epi8(separator);
        const auto separatorsAt = [&](int from) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + from));
            return uint(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
        };
        for (;; at += 16) {
            const bool last = at + 16 >= n;
            uint bits = last ? separatorsAt(n - 16) >> (16 - (n - at)) : separatorsAt(at);
            for (; bits != 0; bits &= bits - 1)
                found(at + int(qCountTrailingZeroBits(bits)));
            if (last)
                return;
        }
    }
#endif
    for (; at < n; ++at) {
        if (s[at] == separator)
            found(at);
    }
}

template <class Slot>
int splitInto(const char* utf8, int size, std::vector<Slot>& fields, char separator) {
    int count = 0;
    int start = 0;
    const auto field = [&](int end) {
        if (size_t(count) == fields.size())
            fields.emplace_back();
        decodeUtf8Into(rewritableText(fields[size_t(count)]), utf8 + start, end - start,
                       size - start);
        ++count;
        start = end + 1;
    };
    forEachSeparator(utf8, size, separator, field);
    field(size);
    return count;
}

}  // namespace

int splitFieldsInto(const char* utf8, int size, std::vector<QString>& fields, char separator) {
    return splitInto(utf8, size, fields, separator);
}

int splitFieldsInto(const char* utf8, int size, std::vector<QVariant>& fields, char separator) {
    return splitInto(utf8, size, fields, separator);
}

}  // namespace harvelo
