#pragma once

#include "xlsx/status.h"

namespace harvelo::xlsx {

class Row;

// Where finished rows go, one at a time and in ascending row order.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Takes a settled row (one cell per column, ascending, none empty). The
    // sink may swap the row's contents with a buffer of its own; the caller
    // resets the row afterwards either way.
    virtual Status writeRow(Row& row) = 0;
};

}  // namespace harvelo::xlsx
