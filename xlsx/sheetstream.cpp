#include "xlsx/sheetstream.h"

#include "common/messages.h"
#include "xlsx/devicewrite.h"
#include "xlsx/sheetrules.h"

#include <QDir>

#include <algorithm>

namespace harvelo::xlsx {

namespace {

// Large enough that priming each piece with the 32 KiB before it costs
// little, small enough that a few in flight keep memory flat.
constexpr size_t kPieceSize = 1 << 20;
// What the room for a batch's rows grows by beyond the row that needs it.
constexpr size_t kRoomAhead = 16 * 1024;

}  // namespace

int NumberStyles::styleOf(int format) {
    if (format < 0)
        return 0;
    int* style = nullptr;
    if (format <= kMaxDecimalPlaces) {
        style = &styles_.byDecimals[size_t(format)];
    } else if (format >= kFirstCustomFormat) {
        const size_t index = size_t(format - kFirstCustomFormat);
        if (styles_.custom.size() <= index)
            styles_.custom.resize(index + 1, 0);
        style = &styles_.custom[index];
    } else {
        return 0;
    }
    if (*style == 0) {
        formats_.push_back(numberFormatCode(format));
        *style = int(formats_.size());
    }
    return *style;
}

void NumberStyles::learnCells(const Row& row) {
    for (const RowCell& cell : row.cells()) {
        if (cell.kind == CellKind::Number && cell.format >= 0) {
            styleOf(cell.format);
            if (cell.format <= kMaxDecimalPlaces)
                known_ |= quint32(1) << cell.format;
        }
    }
}

void renderRows(const Row* rows, size_t count, const StyleTable& styles, RenderedRows& out) {
    out.rowEnds.clear();
    out.extent = SheetExtent();
    out.widths.clear();
    // The rows are written through a pointer into room made in the string
    // beforehand, a row's worth at most at a time; the string is cut to what
    // was written at the end. What it held is written over, not cleared.
    std::string& xml = out.xml;
    size_t used = 0;
    for (size_t r = 0; r < count; ++r) {
        const Row& row = rows[r];
        if (row.isEmpty())
            continue;
        const size_t room = kMaxRowXmlBytes + kMaxCellXmlBytes * row.cells().size() +
                            kMaxXmlBytesPerUnit * row.textUnits();
        // Grown by what is needed, so that little is filled with zeros only
        // to be written over (the string's capacity still grows by doubling).
        if (xml.size() - used < room)
            xml.resize(used + room + kRoomAhead);
        char* at = writeRowStart(&xml[used], row.index());
        CellStarts starts(row.index());
        for (const RowCell& cell : row.cells()) {
            if (cell.kind == CellKind::Number) {
                at = writeNumberCell(at, starts, cell.column, styles.of(cell.format), cell.number,
                                     cell.format);
                out.widths.addNumber(cell.column, cell.number, cell.format);
            } else {
                const QStringView text = row.text(cell);
                at = writeTextCell(at, starts, cell.column, text);
                out.widths.addText(cell.column, text);
            }
        }
        at = writeRowEnd(at);
        used = size_t(at - xml.data());
        out.rowEnds.push_back(quint32(used));
        // A settled row's columns ascend: its first and last cells bound it.
        out.extent.add(row.index(), row.cells().front().column);
        out.extent.add(row.index(), row.cells().back().column);
    }
    xml.resize(used);
}

SheetStream::SheetStream(const QString& scratchFolder, int threads, int level)
    : scratch_(std::make_unique<ScratchFile>(scratchFolder)),
      deflater_([this](const char* data, size_t size) { return writePacked(data, size); }, threads,
                level) {
    piece_.reserve(kPieceSize + 64 * 1024);
}

SheetStream::~SheetStream() = default;

Status SheetStream::writeRendered(const RenderedRows& rows) {
    extent_.merge(rows.extent);
    widths_.merge(rows.widths);
    // A piece ends after the first row that brings it to kPieceSize.
    size_t from = 0;
    for (const quint32 end : rows.rowEnds) {
        if (piece_.size() + (end - from) < kPieceSize)
            continue;
        piece_.append(rows.xml, from, end - from);
        from = end;
        if (const Status status = deflater_.write(piece_); !status.ok())
            return status;
    }
    piece_.append(rows.xml, from, rows.xml.size() - from);
    return Status();
}

Status SheetStream::finish(PackedSheet& packed) {
    if (!piece_.empty()) {
        const Status status = deflater_.write(piece_);
        if (!status.ok())
            return status;
    }
    const Status status = deflater_.finish();
    if (!status.ok())
        return status;
    // Has to follow deflater_.finish(): bytes written to the device after the flush could stay in
    // its buffer.
    if (!scratch_->device().flush())
        return workingFileError(errno);
    packed.extent = extent_;
    packed.widths = std::move(widths_);
    packed.crc = deflater_.crc();
    packed.size = deflater_.size();
    packed.tail = deflater_.tail();
    // scratch_ is null from here on, so neither status() nor writeRow() may be called again.
    packed.rows = std::move(scratch_);
    return Status();
}

Status SheetStream::writePacked(const char* data, size_t size) {
    int error = 0;
    return writeAll(scratch_->device(), data, qint64(size), &error) ? Status()
                                                                    : workingFileError(error);
}

Status SheetStream::workingFileError(int error) {
    return systemFailure(error, Messages::tr("cannot write the working file in \"%1\"")
                                    .arg(QDir::toNativeSeparators(scratch_->folder())));
}

}  // namespace harvelo::xlsx
