#include "texttable.h"

#include <cstring>

namespace harvelo {

QString outputPathFor(const QString& sourcePath) {
    if (sourcePath.isEmpty())
        return QString();
    static const QString txt = QStringLiteral(".txt");
    if (sourcePath.endsWith(txt, Qt::CaseInsensitive))
        return sourcePath.left(sourcePath.size() - txt.size()) + QStringLiteral(".xlsx");
    return sourcePath + QStringLiteral(".xlsx");
}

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

QStringList splitFields(const QString& line) {
    return line.split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

namespace {

// Decodes valid UTF-8 into `out`, reusing its buffer when nobody shares it.
void assignUtf8(QString& out, const unsigned char* s, int n) {
    out.resize(n);  // UTF-16 never needs more units than UTF-8 has bytes
    QChar* d = out.data();
    int units = 0;
    for (int i = 0; i < n;) {
        char32_t c = s[i];
        if (c < 0x80) {
            d[units++] = QChar(char16_t(c));
            ++i;
            continue;
        }
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        c &= 0x3F >> extra;
        for (int k = 1; k <= extra; ++k)
            c = (c << 6) | (s[i + k] & 0x3F);
        i += extra + 1;
        if (c >= 0x10000) {
            d[units++] = QChar(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            d[units++] = QChar(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            d[units++] = QChar(char16_t(c));
        }
    }
    out.truncate(units);
}

}  // namespace

QString LineTable::line(int index) const {
    QString text;
    assignUtf8(text, reinterpret_cast<const unsigned char*>(lineData(index)), lineSize(index));
    return text;
}

int LineTable::fields(int index, std::vector<QString>& out) const {
    return splitFieldsInto(lineData(index), lineSize(index), out, fieldSeparator_);
}

int splitFieldsInto(const char* utf8, int size, std::vector<QString>& fields, char separator) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    int count = 0;
    for (int start = 0;; ++count) {
        const void* separatorAt = std::memchr(s + start, separator, size_t(size - start));
        const int end =
            separatorAt ? int(static_cast<const unsigned char*>(separatorAt) - s) : size;
        if (size_t(count) == fields.size())
            fields.emplace_back();
        assignUtf8(fields[size_t(count)], s + start, end - start);
        if (!separatorAt)
            return count + 1;
        start = end + 1;
    }
}

Result<QString> cellReference(int fieldIndex, int row) {
    if (fieldIndex < 0)
        return Error(ErrorKind::InvalidArgument,
                     QStringLiteral("field index %1 names no column").arg(fieldIndex));
    if (fieldIndex >= kMaxColumns)
        return Error(ErrorKind::TooLarge,
                     QStringLiteral("field %1 is past column XFD; a worksheet has %2 columns")
                         .arg(qint64(fieldIndex) + 1)
                         .arg(kMaxColumns));
    if (row < 1 || row > kMaxRows)
        return Error(ErrorKind::TooLarge,
                     QStringLiteral("row %1 is outside the worksheet's rows 1 to %2")
                         .arg(row)
                         .arg(kMaxRows));
    return columnName(fieldIndex) + QString::number(row);
}

}  // namespace harvelo
