#include "xlsx/sheetstream.h"

#include "xlsx/devicewrite.h"

#include "common/messages.h"

#include <QDir>

using harvelo::Messages;

namespace xlsx {

namespace {

// Large enough that priming each piece with the 32 KiB before it costs
// little, small enough that a few in flight keep memory flat.
constexpr size_t kPieceSize = 1 << 20;

}  // namespace

int NumberStyles::styleOf(int format) {
    if (format < 0)
        return 0;
    int* style = nullptr;
    if (format <= kMaxDecimalPlaces) {
        style = &styles_[size_t(format)];
    } else if (format >= kFirstCustomFormat) {
        const size_t index = size_t(format - kFirstCustomFormat);
        if (customStyles_.size() <= index)
            customStyles_.resize(index + 1, 0);
        style = &customStyles_[index];
    } else {
        return 0;
    }
    if (*style == 0) {
        formats_.push_back(numberFormatCode(format));
        *style = int(formats_.size());
    }
    return *style;
}

SheetStream::SheetStream(const QString& scratchFolder, int threads, int level, NumberStyles& styles)
    : styles_(styles),
      scratch_(std::make_unique<ScratchFile>(scratchFolder)),
      deflater_([this](const char* data, size_t size) { return writePacked(data, size); }, threads,
                level) {
    piece_.reserve(kPieceSize + 64 * 1024);
}

SheetStream::~SheetStream() = default;

Status SheetStream::writeRow(Row& row) {
    if (!appendRow(piece_, row, [this](int format) { return styles_.styleOf(format); }))
        return Status();
    // A settled row's columns ascend: its first and last cells bound it.
    extent_.add(row.index(), row.cells().front().column);
    extent_.add(row.index(), row.cells().back().column);
    for (const RowCell& cell : row.cells()) {
        if (cell.kind == CellKind::Number)
            widths_.addNumber(cell.column, cell.number, cell.format);
        else
            widths_.addText(cell.column, row.text(cell));
    }
    if (piece_.size() < kPieceSize)
        return Status();
    return deflater_.write(piece_);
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
    if (!scratch_->device().flush())
        return workingFileError(errno);
    packed.extent = extent_;
    packed.widths = std::move(widths_);
    packed.crc = deflater_.crc();
    packed.size = deflater_.size();
    packed.tail = deflater_.tail();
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

}  // namespace xlsx
