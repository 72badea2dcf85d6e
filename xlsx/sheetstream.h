#pragma once

#include "xlsx/deflate.h"
#include "xlsx/rowsink.h"
#include "xlsx/scratchfile.h"
#include "xlsx/sheetxml.h"

#include <QByteArray>

#include <array>
#include <string>
#include <vector>

namespace xlsx {

// The rows of a sheet on their way into a workbook: each row becomes XML,
// the XML is deflated in pieces on worker threads, and the packed pieces go
// to a nameless working file until the workbook is written. What the sheet's
// head needs (its used range, its column widths, its number formats) is
// gathered on the way.
class SheetStream final : public RowSink {
public:
    SheetStream(const QString& scratchFolder, int threads, int level);
    ~SheetStream() override;

    // Whether the working file could be made; check before the first row.
    const Status& status() const { return scratch_.status(); }

    Status writeRow(Row& row) override;
    // Packs what is left; no row may follow. The packed rows are then in
    // packedRows(): a raw deflate stream ending with a sync flush.
    Status finish();

    const SheetExtent& extent() const { return extent_; }
    const ColumnWidths& columnWidths() const { return widths_; }
    // Number format codes in first-use order; style i + 1 is format i.
    const std::vector<QByteArray>& numberFormats() const { return formats_; }
    QFileDevice& packedRows() { return scratch_.device(); }
    quint32 crc() const { return deflater_.crc(); }
    quint64 size() const { return deflater_.size(); }
    const std::string& tail() const { return deflater_.tail(); }

private:
    int styleOf(int decimals);
    Status writePacked(const char* data, size_t size);
    Status workingFileError();

    ScratchFile scratch_;
    ParallelDeflater deflater_;
    SheetExtent extent_;
    ColumnWidths widths_;
    std::string piece_;
    std::vector<QByteArray> formats_;
    // The style of each number format, by decimal places; 0 until first used.
    std::array<int, kMaxDecimalPlaces + 1> styles_{};
};

}  // namespace xlsx
