#include "texttable.h"

#include "codepages.h"
#include "quotedfields.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace harvelo {

class LineTableBuilder {
public:
    // Lines split at `delimiter` when their fields are needed.
    static Result<LineTable> build(QByteArray text, char delimiter);
    // Records read with RFC 4180 quoting, their fields stored unquoted.
    static Result<LineTable> buildQuoted(const QByteArray& text, char delimiter);
};

namespace {

const QString kLineLimitMessage = QStringLiteral(
    "the file has more than 1,048,575 non-empty lines; a worksheet has 1,048,576 rows "
    "and the first one stays empty");

// Offset of the first byte in [s, s + n) that breaks UTF-8 or is NUL, or -1.
// Rejects overlong forms, surrogates and code points past U+10FFFF.
qint64 findInvalidUtf8(const unsigned char* s, qint64 n) {
    qint64 i = 0;
    while (i < n) {
        // Plain ASCII without NUL, eight bytes at a time.
        while (i + 8 <= n) {
            quint64 w;
            std::memcpy(&w, s + i, 8);
            const quint64 hasZero = (w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL;
            if ((w & 0x8080808080808080ULL) || hasZero)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char c = s[i];
        if (c == 0)
            return i;
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0;  // overlong
            else if (c == 0xED)
                hi = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90;  // overlong
            else if (c == 0xF4)
                hi = 0x8F;  // past U+10FFFF
        } else {
            return i;
        }
        if (i + extra >= n)
            return i;
        if (s[i + 1] < lo || s[i + 1] > hi)
            return i;
        for (int k = 2; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return i;
        }
        i += extra + 1;
    }
    return -1;
}

void appendUtf8(QByteArray& out, char32_t cp) {
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

// Re-encodes UTF-16 or UTF-32 text (after its byte-order mark) as UTF-8.
Result<QByteArray> wideToUtf8(const QByteArray& bytes, int unitSize, bool bigEndian,
                              const char* encoding) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qint64 n = bytes.size();
    auto unitAt = [&](qint64 i) -> char32_t {
        char32_t v = 0;
        for (int k = 0; k < unitSize; ++k) {
            const int shift = bigEndian ? 8 * (unitSize - 1 - k) : 8 * k;
            v |= char32_t(s[i + k]) << shift;
        }
        return v;
    };
    QByteArray out;
    out.reserve(n);
    qint64 line = 1;
    auto invalid = [&](const char* what) {
        return Error(ErrorKind::NotUtf8,
                     QStringLiteral("the text is not valid %1 (%2)").arg(encoding, what), line);
    };
    for (qint64 i = 0; i < n; i += unitSize) {
        if (i + unitSize > n)
            return invalid("the file ends in the middle of a character");
        char32_t cp = unitAt(i);
        if (unitSize == 2 && cp >= 0xD800 && cp <= 0xDBFF) {
            const char32_t low = i + 4 <= n ? unitAt(i + 2) : 0;
            if (low < 0xDC00 || low > 0xDFFF)
                return invalid("a surrogate without its pair");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            return invalid("a character outside Unicode");
        }
        if (cp == 0)
            return nulCharacterError(line);
        if (cp == '\n')
            ++line;
        appendUtf8(out, cp);
    }
    return out;
}

}  // namespace

namespace {

// Calls visit(begin, length, lineNo) for every line of `text`, empty ones
// included, after checking that it is valid UTF-8 without NUL. A CR right
// before a line feed belongs to the line end. Stops at the first error,
// either found here or returned by visit.
template <typename Visit>
Error forEachLine(const char* p, qint64 n, Visit&& visit) {
    qint64 lineNo = 1;
    for (qint64 i = 0; i < n; ++lineNo) {
        const void* lf = std::memchr(p + i, '\n', size_t(n - i));
        const qint64 end = lf ? static_cast<const char*>(lf) - p : n;
        const qint64 bad = findInvalidUtf8(reinterpret_cast<const unsigned char*>(p + i), end - i);
        if (bad >= 0) {
            if (p[i + bad] == 0)
                return nulCharacterError(lineNo);
            return Error(ErrorKind::NotUtf8,
                         QStringLiteral("the text is not valid UTF-8 (byte 0x%1 at byte %2 of the "
                                        "line)")
                             .arg(uint(static_cast<unsigned char>(p[i + bad])), 2, 16, QChar('0'))
                             .arg(bad + 1),
                         lineNo);
        }
        qint64 len = end - i;
        if (lf && len > 0 && p[end - 1] == '\r')
            --len;  // CR LF ends a line just as LF does
        if (Error error = visit(p + i, len, lineNo); error.isError())
            return error;
        i = end + 1;
    }
    return Error();
}

}  // namespace

Result<LineTable> LineTableBuilder::build(QByteArray text, char delimiter) {
    LineTable table;
    table.fieldSeparator_ = delimiter;
    char* p = text.data();
    const qint64 n = text.size();
    // Sized once: growing two vectors by doubling would copy them about twice over.
    const size_t lineEnds = size_t(std::count(text.cbegin(), text.cend(), '\n'));
    table.starts_.reserve(lineEnds + 2);
    table.sourceLines_.reserve(lineEnds + 1);
    qint64 write = 0;
    // Lines move down over the line ends and empty lines before them, in place.
    const Error error = forEachLine(p, n, [&](const char* line, qint64 len, qint64 lineNo) {
        if (len == 0)
            return Error();
        if (table.count() == kMaxLines)
            return Error(ErrorKind::TooLarge, kLineLimitMessage, lineNo);
        if (p + write != line)
            std::memmove(p + write, line, size_t(len));
        write += len;
        table.starts_.push_back(write);
        table.sourceLines_.push_back(lineNo);
        return Error();
    });
    if (error.isError())
        return error;
    text.truncate(int(write));
    if (write < n - n / 8)
        text.squeeze();
    table.text_ = std::move(text);
    return table;
}

Result<LineTable> LineTableBuilder::buildQuoted(const QByteArray& text, char delimiter) {
    LineTable table;
    table.fieldSeparator_ = '\0';
    QByteArray& out = table.text_;
    out.reserve(text.size());
    QuotedFieldReader reader(delimiter);
    Error error = forEachLine(
        text.constData(), text.size(), [&](const char* line, qint64 len, qint64 lineNo) {
            if (reader.inQuotes()) {
                out.append('\n');  // a line break inside a quoted field is the cell's own
            } else {
                if (len == 0)
                    return Error();
                if (table.count() == kMaxLines)
                    return Error(ErrorKind::TooLarge, kLineLimitMessage, lineNo);
                reader.startRecord(lineNo);
                table.sourceLines_.push_back(lineNo);
            }
            if (Error bad = reader.addLine(line, len, lineNo, out); bad.isError())
                return bad;
            if (!reader.inQuotes())
                table.starts_.push_back(out.size());
            return Error();
        });
    if (!error.isError() && reader.inQuotes())
        error = reader.unterminated();
    if (error.isError())
        return error;
    out.squeeze();
    return table;
}

QString outputPathFor(const QString& sourcePath) {
    if (sourcePath.isEmpty())
        return QString();
    static const QString txt = QStringLiteral(".txt");
    if (sourcePath.endsWith(txt, Qt::CaseInsensitive))
        return sourcePath.left(sourcePath.size() - txt.size()) + QStringLiteral(".xlsx");
    return sourcePath + QStringLiteral(".xlsx");
}

namespace {

struct ByteOrderMark {
    const char* bytes;
    int size;
    int unitSize;  // 1 for UTF-8
    bool bigEndian;
    const char* name;
};

// UTF-32 LE first: its mark begins with the UTF-16 LE one.
constexpr ByteOrderMark kByteOrderMarks[] = {
    {"\xFF\xFE\x00\x00", 4, 4, false, "UTF-32LE"}, {"\x00\x00\xFE\xFF", 4, 4, true, "UTF-32BE"},
    {"\xFF\xFE", 2, 2, false, "UTF-16LE"},         {"\xFE\xFF", 2, 2, true, "UTF-16BE"},
    {"\xEF\xBB\xBF", 3, 1, false, "UTF-8"},
};

const ByteOrderMark* byteOrderMarkOf(const QByteArray& bytes) {
    for (const ByteOrderMark& mark : kByteOrderMarks) {
        if (bytes.size() >= mark.size &&
            std::memcmp(bytes.constData(), mark.bytes, size_t(mark.size)) == 0)
            return &mark;
    }
    return nullptr;
}

// The source's bytes as UTF-8 (not yet checked when they were UTF-8 already).
Result<QByteArray> decodeToUtf8(QByteArray bytes, TextEncoding encoding) {
    const ByteOrderMark* mark = byteOrderMarkOf(bytes);
    switch (encoding) {
        case TextEncoding::Utf8:
            break;
        case TextEncoding::Utf16:
            if (!mark || mark->unitSize != 2)
                return Error(ErrorKind::NotUtf8,
                             QStringLiteral("the file does not start with a UTF-16 byte-order "
                                            "mark (FF FE or FE FF), which UTF-16 text needs here"),
                             1);
            break;
        case TextEncoding::Windows1258:
        case TextEncoding::Windows1252:
            // Such a file announces its own encoding; reading it as a code page
            // would turn every letter outside ASCII into two or three others.
            if (mark)
                return Error(ErrorKind::NotUtf8,
                             QStringLiteral("the file starts with a %1 byte-order mark, so it is "
                                            "not %2 text")
                                 .arg(QLatin1String(mark->name), encodingName(encoding)),
                             1);
            return codePageToUtf8(bytes, encoding == TextEncoding::Windows1258
                                             ? CodePage::Windows1258
                                             : CodePage::Windows1252);
    }
    if (!mark)
        return bytes;
    if (mark->unitSize == 1)
        return bytes.remove(0, mark->size);
    return wideToUtf8(bytes.mid(mark->size), mark->unitSize, mark->bigEndian, mark->name);
}

}  // namespace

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

Result<LineTable> parseTextLines(QByteArray bytes, const TextFormat& format) {
    Result<QByteArray> utf8 = decodeToUtf8(std::move(bytes), format.encoding);
    if (!utf8.ok())
        return utf8.error();
    if (format.quoted)
        return LineTableBuilder::buildQuoted(utf8.value(), format.delimiter);
    return LineTableBuilder::build(utf8.take(), format.delimiter);
}

namespace {

// The whole file in one buffer. Large buffers are asked for in huge pages
// where the system offers them: a 20 MB source otherwise costs some five
// thousand page faults, a tenth of a conversion's time on a virtual machine.
QByteArray readWhole(QFile& file) {
    const qint64 size = file.size();
    if (size <= 0 || size >= qint64(INT_MAX) - 1)
        return file.readAll();
    QByteArray bytes(int(size), Qt::Uninitialized);
#ifdef Q_OS_LINUX
    constexpr quintptr kHugePage = 2 << 20;
    const quintptr begin = (quintptr(bytes.data()) + kHugePage - 1) & ~(kHugePage - 1);
    const quintptr end = (quintptr(bytes.data()) + quintptr(size)) & ~(kHugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(bytes.data() + done, size - done);
        if (got <= 0)
            break;
        done += got;
    }
    if (done < size) {
        bytes.truncate(int(done));
        return bytes;
    }
    // A file that grew while it was read is read to its end.
    const QByteArray more = file.readAll();
    if (!more.isEmpty())
        bytes.append(more);
    return bytes;
}

}  // namespace

Result<LineTable> readTextLines(const QString& path, const TextFormat& format) {
    if (path.isEmpty())
        return Error(ErrorKind::CannotRead, QStringLiteral("no file was chosen"));
    if (QFileInfo(path).isDir())
        return Error(ErrorKind::CannotRead, QStringLiteral("this is a folder, not a text file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error(ErrorKind::CannotRead,
                     QStringLiteral("cannot open the file: %1").arg(file.errorString()));
    QByteArray bytes = readWhole(file);
    if (file.error() != QFileDevice::NoError)
        return Error(ErrorKind::CannotRead,
                     QStringLiteral("cannot read the file: %1").arg(file.errorString()));
    file.close();
    return parseTextLines(std::move(bytes), format);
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
