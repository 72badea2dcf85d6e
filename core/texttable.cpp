#include "texttable.h"

#include "textdecoding.h"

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

int LineTable::fields(int index, std::vector<QString>& out) const {
    return splitFieldsInto(lineData(index), lineSize(index), out, fieldSeparator_);
}

int splitFieldsInto(const char* utf8, int size, std::vector<QString>& fields, char separator) {
    int count = 0;
    for (int start = 0;; ++count) {
        const void* separatorAt = std::memchr(utf8 + start, separator, size_t(size - start));
        const int end = separatorAt ? int(static_cast<const char*>(separatorAt) - utf8) : size;
        if (size_t(count) == fields.size())
            fields.emplace_back();
        decodeUtf8Into(fields[size_t(count)], utf8 + start, end - start);
        if (!separatorAt)
            return count + 1;
        start = end + 1;
    }
}

}  // namespace harvelo
