#pragma once

#include "xlsx/deflate.h"
#include "xlsx/rowsink.h"
#include "xlsx/scratchfile.h"
#include "xlsx/sheetxml.h"

#include <QByteArray>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace xlsx {

// The number formats of a workbook, shared by all its sheets: the styles part
// lists them once. Style i + 1 is format i, in first-use order.
class NumberStyles {
public:
    // The style of a number format key (0 for General).
    int styleOf(int format);
    const std::vector<QByteArray>& formats() const { return formats_; }

private:
    std::vector<QByteArray> formats_;
    // The style of each number format, by decimal places; 0 until first used.
    std::array<int, kMaxDecimalPlaces + 1> styles_{};
    std::vector<int> customStyles_;  // by custom format, from kFirstCustomFormat
};

// A sheet whose rows are all packed: what the package needs of it. It holds
// a working file but no thread and no buffer, so finished sheets cost little.
struct PackedSheet {
    // A raw deflate stream ending with a sync flush.
    std::unique_ptr<ScratchFile> rows;
    SheetExtent extent;
    ColumnWidths widths;
    quint32 crc = 0;
    quint64 size = 0;
    std::string tail;  // the last 32 KiB of text, to prime what follows it
};

// The rows of a sheet on their way into a workbook: each row becomes XML,
// the XML is deflated in pieces on worker threads, and the packed pieces go
// to a nameless working file until the workbook is written. What the sheet's
// head needs (its used range, its column widths) is gathered on the way.
class SheetStream final : public RowSink {
public:
    SheetStream(const QString& scratchFolder, int threads, int level, NumberStyles& styles);
    ~SheetStream() override;

    // Whether the working file could be made; check before the first row.
    const Status& status() const { return scratch_->status(); }

    Status writeRow(Row& row) override;
    // Packs what is left and hands the packed rows over; no row may follow.
    Status finish(PackedSheet& packed);

private:
    Status writePacked(const char* data, size_t size);
    Status workingFileError(int error);

    NumberStyles& styles_;
    std::unique_ptr<ScratchFile> scratch_;
    ParallelDeflater deflater_;
    SheetExtent extent_;
    ColumnWidths widths_;
    std::string piece_;
};

}  // namespace xlsx
