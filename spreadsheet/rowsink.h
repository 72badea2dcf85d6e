#pragma once

#include <QString>

namespace spreadsheet {

class RowBuffer;

// Where finished rows go, one at a time and in ascending row order. Kept
// behind this interface so that the writing can later move to its own thread.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Takes a settled row (one cell per column, ascending, none empty). The
    // sink may swap the row's contents with a buffer of its own; the caller
    // resets the row afterwards either way. Returns a null string, or why the
    // row could not be written.
    virtual QString writeRow(RowBuffer& row) = 0;
};

}  // namespace spreadsheet
