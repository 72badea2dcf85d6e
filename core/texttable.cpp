#include "texttable.h"

#include "textdecoding.h"

#include "common/varianttext.h"

#include <algorithm>
#include <cstring>

namespace harvelo {

QString encodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return QStringLiteral("UTF-8");
        case TextEncoding::Utf16:
            return QStringLiteral("UTF-16");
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
QString& textIn(QString& slot) {
    return slot;
}
using harvelo::textIn;

template <class Slot>
int splitInto(const char* utf8, int size, std::vector<Slot>& fields, char separator) {
    int count = 0;
    for (int start = 0;; ++count) {
        const void* separatorAt = std::memchr(utf8 + start, separator, size_t(size - start));
        const int end = separatorAt ? int(static_cast<const char*>(separatorAt) - utf8) : size;
        if (size_t(count) == fields.size())
            fields.emplace_back();
        decodeUtf8Into(textIn(fields[size_t(count)]), utf8 + start, end - start);
        if (!separatorAt)
            return count + 1;
        start = end + 1;
    }
}

}  // namespace

int splitFieldsInto(const char* utf8, int size, std::vector<QString>& fields, char separator) {
    return splitInto(utf8, size, fields, separator);
}

int splitFieldsInto(const char* utf8, int size, std::vector<QVariant>& fields, char separator) {
    return splitInto(utf8, size, fields, separator);
}

}  // namespace harvelo
