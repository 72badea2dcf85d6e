#pragma once

#include "xlsx/deflate.h"
#include "xlsx/row.h"
#include "xlsx/scratchfile.h"
#include "xlsx/sheetxml.h"

#include <QByteArray>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace harvelo::xlsx {

// The style of each number format key; 0 until first used.
struct StyleTable {
    std::array<int, kMaxDecimalPlaces + 1> byDecimals{};
    std::vector<int> custom;  // by custom format, from kFirstCustomFormat

    int of(int format) const {
        if (format >= 0 && format <= kMaxDecimalPlaces)
            return byDecimals[size_t(format)];
        const size_t index = size_t(format - kFirstCustomFormat);
        return format >= kFirstCustomFormat && index < custom.size() ? custom[index] : 0;
    }
};

// The number formats of a workbook, shared by all its sheets: the styles part
// lists them once. Style i + 1 is format i, in first-use order.
class NumberStyles {
public:
    // The style of a number format key (0 for General).
    int styleOf(int format);
    // Gives a style to each format a settled row uses for the first time, in
    // the order its cells come; costs one test a row that brings none (a
    // row with custom formats is looked at whole).
    void learn(const Row& row) {
        if (Q_UNLIKELY(row.formatsSeen() & ~known_))
            learnCells(row);
    }
    const StyleTable& table() const { return styles_; }
    const std::vector<QByteArray>& formats() const { return formats_; }

private:
    void learnCells(const Row& row);

    std::vector<QByteArray> formats_;
    StyleTable styles_;
    quint32 known_ = 0;  // bit d: the style of d decimal places is set
};

// Rows turned into sheet XML on any thread, to be joined in their order
// (SheetStream::writeRendered).
struct RenderedRows {
    std::string xml;
    std::vector<quint32> rowEnds;  // where each written row's XML ends
    SheetExtent extent;
    ColumnWidths widths;
};
// The XML of `count` settled rows, their extent and widths. `styles` must
// hold the style of every format they use (NumberStyles::learn).
void renderRows(const Row* rows, size_t count, const StyleTable& styles, RenderedRows& out);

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
class SheetStream final {
public:
    SheetStream(const QString& scratchFolder, int threads, int level);
    ~SheetStream();
    SheetStream(const SheetStream&) = delete;
    SheetStream& operator=(const SheetStream&) = delete;

    // Whether the working file could be made; check before the first row.
    const Status& status() const { return scratch_->status(); }

    // Rows rendered by renderRows(), in the order of the sheet; the XML is
    // cut into the same pieces as if it had been written row by row.
    Status writeRendered(const RenderedRows& rows);
    // Packs what is left and hands the packed rows over; no row may follow.
    Status finish(PackedSheet& packed);

private:
    Status writePacked(const char* data, size_t size);
    Status workingFileError(int error);

    std::unique_ptr<ScratchFile> scratch_;
    ParallelDeflater deflater_;
    SheetExtent extent_;
    ColumnWidths widths_;
    std::string piece_;
};

}  // namespace harvelo::xlsx
