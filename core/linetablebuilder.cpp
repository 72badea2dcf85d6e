#include "core/linetablebuilder.h"

#include "common/messages.h"
#include "core/hugepages.h"
#include "core/parallelcheck.h"
#include "core/utf8check.h"
#include "core/utf8lengths.h"

#include <climits>
#include <cstring>

namespace harvelo {

namespace {

// An open record or unfinished line is checked when it reaches this size, and
// again each time it doubles, so checking costs no more than reading.
constexpr qint64 kFirstOpenCheck = 128 * 1024;
constexpr qint64 kMaxTableText = INT_MAX - 1;

Error tooManyLines(qint64 line) {
    return Error(ErrorKind::TooManyLines,
                 Messages::tr("the file has more than 1,048,575 non-empty lines; a worksheet has "
                              "1,048,576 rows and the first one stays empty"),
                 line);
}

// The error for the byte at `bad` of `line`, which breaks UTF-8 or is NUL.
Error invalidTextError(const char* line, qint64 bad, qint64 lineNo) {
    if (line[bad] == 0)
        return nulCharacterError(lineNo);
    return Error(ErrorKind::NotUtf8,
                 Messages::tr("the text is not valid UTF-8 (byte 0x%1 at byte %2 of the line)")
                     .arg(uint(static_cast<unsigned char>(line[bad])), 2, 16, QChar('0'))
                     .arg(bad + 1),
                 lineNo);
}

// Calls visit(begin, length, lineNo) for every line of `text`, empty ones
// included, after checking that it is valid UTF-8 without NUL; `lineNo`
// counts on from the caller's value. A CR right before a line feed belongs to
// the line end. Stops at the first error, either found here or returned by
// visit. Text already `checked` is not checked again.
template <typename Visit>
Error forEachLine(const char* p, qint64 n, qint64& lineNo, bool checked, Visit&& visit) {
    for (qint64 i = 0; i < n; ++lineNo) {
        const void* lf = std::memchr(p + i, '\n', size_t(n - i));
        const qint64 end = lf ? static_cast<const char*>(lf) - p : n;
        const qint64 bad =
            checked ? -1 : findInvalidUtf8(reinterpret_cast<const unsigned char*>(p + i), end - i);
        if (bad >= 0)
            return invalidTextError(p + i, bad, lineNo);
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

Error checkRecordFits(const char* p, qint64 size, char separator, qint64 line) {
    // A record this short can hold neither too many fields nor a field too long.
    static_assert(kMaxColumns <= kMaxCellLength);
    if (size < kMaxColumns)
        return Error();
    int fields = 0;
    for (qint64 start = 0; start <= size;) {
        if (++fields > kMaxColumns)
            return Error(ErrorKind::TooBigForSheet,
                         Messages::tr("the line has more than %1 fields; a worksheet has %1 "
                                      "columns (A to XFD)")
                             .arg(kMaxColumns),
                         line);
        const void* found = std::memchr(p + start, separator, size_t(size - start));
        const qint64 end = found ? static_cast<const char*>(found) - p : size;
        if (end - start > kMaxCellLength && utf16Length(p + start, end - start) > kMaxCellLength)
            return Error(ErrorKind::TooBigForSheet,
                         Messages::tr("field %1 has more than %2 characters, the most a cell "
                                      "holds")
                             .arg(fields)
                             .arg(kMaxCellLength),
                         line);
        start = end + 1;
    }
    return Error();
}

LineTableBuilder::LineTableBuilder(const TextFormat& format)
    : format_(format),
      reader_(format.delimiter),
      maxRecords_(format.split ? INT_MAX - 1 : kMaxLines),
      checkOpenAt_(kFirstOpenCheck) {
    // Quoted fields are stored unquoted with NUL between them, a byte no
    // accepted text holds, so one split serves both kinds of table.
    table_.fieldSeparator_ = format.quoted ? '\0' : format.delimiter;
}

void LineTableBuilder::reserve(qint64 bytes) {
    if (bytes <= 0 || bytes >= qint64(INT_MAX) - 1)
        return;
    table_.text_.reserve(int(bytes));
    adviseHugePages(table_.text_.constData(), bytes);
}

Error LineTableBuilder::addLines(const char* text, qint64 size, bool checked) {
    // The records live in one QByteArray, which holds at most 2 GiB; they
    // never take more bytes than the lines they come from.
    if (size > kMaxTableText - table_.text_.size())
        return Error(ErrorKind::TooBigForSheet,
                     Messages::tr("the file holds more than 2 GB of text, more than one "
                                  "conversion can take; split it into smaller files"),
                     nextLine_);
    return forEachLine(text, size, nextLine_, checked,
                       [&](const char* line, qint64 len, qint64 lineNo) {
                           return format_.quoted ? addQuotedLine(line, len, lineNo)
                                                 : addPlainLine(line, len, lineNo);
                       });
}

Error LineTableBuilder::addLines(const char* text, qint64 size, ParallelCheck& blocks) {
    // A quoted record may span blocks: only the check runs ahead.
    if (format_.quoted)
        return addLines(text, size, blocks.allValid(text, size));
    if (size > kMaxTableText - table_.text_.size())
        return addLines(text, size, false);  // refused there
    if (blocks_.size() < ParallelCheck::mostBlocks(size))
        blocks_.resize(ParallelCheck::mostBlocks(size));
    size_t count = 0;
    const bool split = blocks.forEachBlock(
        text, size, count, [&](size_t index, const char* block, qint64 blockSize) {
            return splitPlainBlock(block, blockSize, blocks_[index]);
        });
    size_t records = 0;
    for (size_t b = 0; b < count; ++b)
        records += blocks_[b].ends.size();
    if (!split || records > size_t(maxRecords_ - table_.count()))
        return addLines(text, size, false);
    for (size_t b = 0; b < count; ++b)
        joinPlainBlock(blocks_[b]);
    return Error();
}

// Splits a block of lines into records as addPlainLine() would; false, with
// the block to be read line by line, where a byte breaks UTF-8 or is NUL, or
// a record is long enough that it might break a limit. Runs on a worker.
bool LineTableBuilder::splitPlainBlock(const char* text, qint64 size, PlainBlock& block) {
    block.text.clear();
    block.ends.clear();
    block.jumps.clear();
    block.lines = 0;
    if (findInvalidUtf8(reinterpret_cast<const unsigned char*>(text), size) >= 0)
        return false;
    qint64 lineNo = 0;
    qint64 previous = -2;  // the first record always notes its line
    bool fits = true;
    static_cast<void>(
        forEachLine(text, size, lineNo, true, [&](const char* line, qint64 len, qint64 at) {
            if (len == 0)
                return Error();
            // Shorter records break no limit (checkRecordFits()).
            if (len >= kMaxColumns) {
                fits = false;
                return Error(ErrorKind::TooBigForSheet, QString(), at);
            }
            if (at != previous + 1)
                block.jumps.push_back({int(block.ends.size()), at});
            previous = at;
            block.text.append(line, size_t(len));
            block.ends.push_back(quint32(block.text.size()));
            return Error();
        }));
    block.lines = lineNo;
    return fits;
}

// Adds a block's records after those of the table, as addPlainLine() would
// have added them one by one.
void LineTableBuilder::joinPlainBlock(const PlainBlock& block) {
    const int first = table_.count();
    const quint32 base = quint32(table_.text_.size());
    table_.text_.append(block.text.data(), int(block.text.size()));
    for (const quint32 end : block.ends)
        table_.starts_.push_back(base + end);
    // Records between two jumps follow line after line, which is what the
    // table assumes where it notes none.
    for (const LineTable::LineJump& jump : block.jumps)
        table_.noteSourceLine(first + jump.index, nextLine_ + jump.line);
    nextLine_ += block.lines;
}

Error LineTableBuilder::addPlainLine(const char* line, qint64 size, qint64 lineNo) {
    if (size == 0)
        return Error();
    if (table_.count() == maxRecords_)
        return tooManyLines(lineNo);
    if (Error error = checkRecordFits(line, size, format_.delimiter, lineNo); error.isError())
        return error;
    table_.text_.append(line, int(size));
    table_.noteSourceLine(table_.count(), lineNo);
    table_.starts_.push_back(quint32(table_.text_.size()));
    return Error();
}

Error LineTableBuilder::addQuotedLine(const char* line, qint64 size, qint64 lineNo) {
    QByteArray& out = table_.text_;
    if (reader_.inQuotes()) {
        out.append('\n');  // a line break inside a quoted field is the cell's own
    } else {
        if (size == 0)
            return Error();
        if (table_.count() == maxRecords_)
            return tooManyLines(lineNo);
        reader_.startRecord(lineNo);
        recordLine_ = lineNo;
        table_.noteSourceLine(table_.count(), lineNo);
        checkOpenAt_ = kFirstOpenCheck;
    }
    if (Error bad = reader_.addLine(line, size, lineNo, out); bad.isError())
        return bad;
    if (reader_.inQuotes())
        return checkOpenRecord();
    const qint64 start = table_.starts_.back();
    if (Error error =
            checkRecordFits(out.constData() + start, out.size() - start, '\0', recordLine_);
        error.isError())
        return error;
    table_.starts_.push_back(quint32(out.size()));
    return Error();
}

// A record still inside quotes may go on over many lines: it is checked as it
// grows, since what it holds already can only get longer.
Error LineTableBuilder::checkOpenRecord() {
    const qint64 start = table_.starts_.back();
    const qint64 size = table_.text_.size() - start;
    if (size < checkOpenAt_)
        return Error();
    checkOpenAt_ = 2 * size;
    return checkRecordFits(table_.text_.constData() + start, size, '\0', recordLine_);
}

bool LineTableBuilder::unfinishedLineDue(qint64 size) {
    const qint64 openRecord =
        format_.quoted && reader_.inQuotes() ? table_.text_.size() - table_.starts_.back() : 0;
    if (openRecord + size < checkOpenAt_)
        return false;
    checkOpenAt_ = 2 * (openRecord + size);
    return true;
}

Error LineTableBuilder::checkUnfinishedLine(const char* text, qint64 size) {
    size = wholeUtf8Prefix(text, size);
    const qint64 bad = findInvalidUtf8(reinterpret_cast<const unsigned char*>(text), size);
    if (bad >= 0)
        return invalidTextError(text, bad, nextLine_);
    if (!format_.quoted)
        return checkRecordFits(text, size, format_.delimiter, nextLine_);
    // The line as the reader would take it so far, added for the check and
    // taken back after it.
    QByteArray& out = table_.text_;
    const int keep = out.size();
    QuotedFieldReader reader = reader_;
    qint64 recordLine = nextLine_;
    qint64 start = keep;
    if (reader.inQuotes()) {
        out.append('\n');
        recordLine = recordLine_;
        start = table_.starts_.back();
    } else {
        reader.startRecord(nextLine_);
    }
    Error error = reader.addLine(text, size, nextLine_, out);
    if (!error.isError())
        error = checkRecordFits(out.constData() + start, out.size() - start, '\0', recordLine);
    out.truncate(keep);
    return error;
}

Result<LineTable> LineTableBuilder::finish() {
    if (format_.quoted && reader_.inQuotes())
        return reader_.unterminated();
    QByteArray& text = table_.text_;
    if (text.capacity() - text.size() > text.size() / 8)
        text.squeeze();
    return std::move(table_);
}

}  // namespace harvelo
