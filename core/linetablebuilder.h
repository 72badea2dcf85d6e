#pragma once

#include "core/quotedfields.h"
#include "core/texttable.h"

#include <string>
#include <vector>

namespace harvelo {

// Builds a LineTable from UTF-8 text that arrives in pieces, checking each
// record against the worksheet's limits as soon as it is complete, and a line
// that has not ended yet once it is long enough to break one. So a source
// that cannot fit is refused at its first offending line, after reading
// little more than a sheet can hold, never all of an endless stream.
class ParallelCheck;

class LineTableBuilder {
public:
    explicit LineTableBuilder(const TextFormat& format);

    // Room for about `bytes` of text, asked for once.
    void reserve(qint64 bytes);
    // Whole lines: `text` ends with a line feed, or is the end of the source.
    // `checked`: it is known to be valid UTF-8 without NUL (ParallelCheck).
    Error addLines(const char* text, qint64 size, bool checked = false);
    // The same, the lines checked and, without quoting, split into records
    // by blocks on `blocks`' workers, then joined in order; where any block
    // holds a fault or a long record, or the records would pass the most a
    // sheet holds, the lines are read one by one as above, for the error
    // a one-threaded read gives.
    Error addLines(const char* text, qint64 size, ParallelCheck& blocks);
    // Whether a line that has not ended yet, `size` bytes so far, is due for
    // a check: when it reaches 128 KiB, and again each time it doubles, so
    // that checking costs no more than reading.
    bool unfinishedLineDue(qint64 size);
    // The start of a line that has not ended yet: an error when it already
    // breaks a limit whatever follows.
    Error checkUnfinishedLine(const char* text, qint64 size);
    // The number the next line will have.
    qint64 nextLine() const { return nextLine_; }
    // The table, once every line has been added.
    Result<LineTable> finish();

private:
    // The records of one block of lines, split on a worker: their text
    // (joined), where each ends, and the line (from 0 at the block's start)
    // of each record whose line does not follow from the one before.
    struct PlainBlock {
        std::string text;
        std::vector<quint32> ends;
        std::vector<LineTable::LineJump> jumps;
        qint64 lines = 0;
    };
    static bool splitPlainBlock(const char* text, qint64 size, PlainBlock& block);
    void joinPlainBlock(const PlainBlock& block);

    Error addPlainLine(const char* line, qint64 size, qint64 lineNo);
    Error addQuotedLine(const char* line, qint64 size, qint64 lineNo);
    Error checkOpenRecord();

    TextFormat format_;
    LineTable table_;
    QuotedFieldReader reader_;
    int maxRecords_;
    qint64 nextLine_ = 1;
    qint64 recordLine_ = 0;           // where the last record (with quotes: the open one) starts
    qint64 checkOpenAt_;              // size of an open record or line worth checking again
    std::vector<PlainBlock> blocks_;  // reused from piece to piece
};

// A record that breaks the worksheet's limits: more fields than columns, or a
// field longer than a cell holds (counted in UTF-16 units, as the spreadsheet
// counts). `separator` is the byte between fields; `line` goes into the error.
Error checkRecordFits(const char* record, qint64 size, char separator, qint64 line);

}  // namespace harvelo
