#pragma once

#include "core/error.h"

#include <QByteArray>

namespace harvelo {

// Reads RFC 4180 fields one line at a time: a field that starts with a quote
// runs to the next lone quote, over line breaks too, and "" inside it is one
// quote. A quote elsewhere in an unquoted field is plain text (5" disk), as
// spreadsheets read it; text between a closing quote and the delimiter is an
// error, since no reading of it is safe.
//
// Fields are appended to a caller's buffer unquoted, with NUL between two
// fields of a record. The reader itself keeps no text, so the same loop
// serves the conversion and the look at a file that only suggests an option.
class QuotedFieldReader {
public:
    explicit QuotedFieldReader(char delimiter) : delimiter_(delimiter) {}

    // Begins a record on line `lineNo`; only when not inQuotes().
    void startRecord(qint64 lineNo);
    // Adds line `lineNo`, valid UTF-8 without its line break, to the record. A
    // line after one that ended inside quotes continues that field; the caller
    // appends the line break between them.
    Error addLine(const char* text, qint64 size, qint64 lineNo, QByteArray& out);

    // The last line ended inside a quoted field, so the record goes on.
    bool inQuotes() const { return inQuotes_; }
    // The error for a file that ends inside a quoted field.
    Error unterminated() const;

    // The line of the first closed quoted field that held the delimiter, or
    // that held a line break; 0 while there is none. The default rules
    // would cut such a field where this reader keeps it whole.
    qint64 firstDelimiterInQuotes() const { return firstDelimiterInQuotes_; }
    qint64 firstLineBreakInQuotes() const { return firstLineBreakInQuotes_; }

private:
    char delimiter_;
    bool inQuotes_ = false;
    int field_ = 0;  // 0-based field of the current record
    qint64 recordLine_ = 0;
    qint64 quoteLine_ = 0;            // where the open quoted field began
    bool delimiterInQuotes_ = false;  // the open quoted field holds the delimiter
    qint64 firstDelimiterInQuotes_ = 0;
    qint64 firstLineBreakInQuotes_ = 0;
};

}  // namespace harvelo
