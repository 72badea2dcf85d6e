#include "xlsx/zipwriter.h"

#include "xlsx/devicewrite.h"

#include <QIODevice>

#include <zlib.h>

namespace harvelo::xlsx {

namespace {

// Sizes and offsets from here on need ZIP64 fields; a 32-bit field then
// holds all ones.
constexpr quint64 kZip32Limit = 0xFFFFFFFFu;
constexpr quint64 kMaxEntries = 0xFFFF;  // the end record's count, likewise
constexpr quint64 kLocalHeader = 0x04034b50;
constexpr quint64 kDirectoryRecord = 0x02014b50;
constexpr quint64 kZip64EndRecord = 0x06064b50;
constexpr quint64 kZip64EndLocator = 0x07064b50;
constexpr quint64 kEndRecord = 0x06054b50;
constexpr quint64 kZip64ExtraField = 0x0001;
constexpr quint64 kDeflated = 8;
// The parts other than the sheets are deflated in one call, which zlib's
// 32-bit counts limit; they are a few kilobytes.
constexpr size_t kMaxPart = size_t(1) << 30;
// The versions needed to extract (2.0: deflate; 4.5: ZIP64). The directory
// says "made by" 0 (MS-DOS), or 4.5 where it has ZIP64 fields, as minizip.
constexpr quint64 kVersion = 20;
constexpr quint64 kZip64Version = 45;
// 1980-01-01 00:00:00 in MS-DOS form: the date (day 1, month 1, year 0) in
// the high half, the time in the low one.
constexpr quint64 kDosDate = (1 | 1 << 5) << 16;

// Appends `value` in `bytes` little-endian bytes, as every zip field is.
void put(std::string& out, quint64 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(value >> (8 * i) & 0xFF));
}

quint64 field32(quint64 value) {
    return value >= kZip32Limit ? kZip32Limit : value;
}

Status zipLibraryFailure(const char* what, int result) {
    return Status::failure(QStringLiteral("cannot write %1: the zip library failed (%2)")
                               .arg(QString::fromLatin1(what))
                               .arg(result));
}

}  // namespace

ZipWriter::ZipWriter(QIODevice* device) : device_(device), position_(quint64(device->pos())) {}

Status ZipWriter::addFile(const char* name, const std::string& data) {
    if (!status_.ok())
        return status_;
    if (data.size() > kMaxPart) {
        return status_ = Status::failure(
                   QStringLiteral("cannot write %1: %2 bytes are more than a part may have")
                       .arg(QString::fromLatin1(name))
                       .arg(data.size()));
    }
    // Deflated at once (the parts are small), as minizip would: raw deflate,
    // zlib's default level, window and memory.
    z_stream stream = {};
    int result =
        deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (result != Z_OK)
        return status_ = zipLibraryFailure(name, result);
    std::string packed(deflateBound(&stream, uLong(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&packed[0]);
    stream.avail_out = uInt(packed.size());
    result = deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    // minizip marks an entry as text where zlib found it so.
    const quint16 text = stream.data_type == Z_TEXT ? 1 : 0;
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return status_ = zipLibraryFailure(name, result);

    const quint32 crc =
        quint32(crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
    if (!beginEntry(name, {packed.size(), data.size(), crc, text, false}).ok())
        return status_;
    return write(packed.data(), packed.size(), name);
}

Status ZipWriter::beginDeflatedFile(const char* name, quint64 packedSize, quint64 size, quint32 crc,
                                    bool zip64) {
    if (!status_.ok())
        return status_;
    if (beginEntry(name, {packedSize, size, crc, 0, zip64}).ok())
        remaining_ = packedSize;
    return status_;
}

Status ZipWriter::writeDeflated(const char* data, size_t size) {
    if (status_.ok() && size > remaining_) {
        status_ = Status::failure(
            QStringLiteral("cannot write the sheet: %1 packed bytes more than it was said to have")
                .arg(size - remaining_));
    }
    if (!write(data, size, "the sheet").ok())
        return status_;
    remaining_ -= size;
    return status_;
}

Status ZipWriter::endDeflatedFile() {
    return entryEnded();
}

Status ZipWriter::close() {
    if (!entryEnded().ok())
        return status_;
    const quint64 directoryStart = position_;
    if (!write(directory_.data(), directory_.size(), "the zip directory").ok())
        return status_;
    std::string end;
    // Also for more entries than the end record counts, as zlib's later
    // minizip: 1.1 writes none then, which unzip refuses.
    if (directoryStart >= kZip32Limit || entries_ > kMaxEntries) {
        const quint64 zip64EndStart = position_;
        put(end, kZip64EndRecord, 4);
        put(end, 44, 8);  // the size of the rest of this record
        put(end, kZip64Version, 2);
        put(end, kZip64Version, 2);
        put(end, 0, 4);  // this disk
        put(end, 0, 4);  // the disk where the directory starts
        put(end, entries_, 8);
        put(end, entries_, 8);
        put(end, directory_.size(), 8);
        put(end, directoryStart, 8);
        put(end, kZip64EndLocator, 4);
        put(end, 0, 4);
        put(end, zip64EndStart, 8);
        put(end, 1, 4);  // disks in all
    }
    put(end, kEndRecord, 4);
    put(end, 0, 2);
    put(end, 0, 2);
    put(end, qMin(entries_, kMaxEntries), 2);
    put(end, qMin(entries_, kMaxEntries), 2);
    put(end, directory_.size(), 4);
    put(end, field32(directoryStart), 4);
    put(end, 0, 2);  // no comment
    return write(end.data(), end.size(), "the zip directory");
}

// The entry's head, with its CRC and sizes in place, and its record in the
// directory. minizip keeps room for the ZIP64 sizes in the head of an entry
// told zip64 (all zeros where the sizes fit) and gives the directory's
// record ZIP64 fields for just the values that need them.
Status ZipWriter::beginEntry(const char* name, const Entry& entry) {
    if (!entryEnded().ok())
        return status_;
    const std::string fileName(name);
    const bool bigSizes = entry.size >= kZip32Limit || entry.packedSize >= kZip32Limit;
    const bool zip64 = entry.zip64 || bigSizes;
    std::string head;
    put(head, kLocalHeader, 4);
    put(head, zip64 ? kZip64Version : kVersion, 2);
    put(head, 0, 2);  // flags
    put(head, kDeflated, 2);
    put(head, kDosDate, 4);
    put(head, entry.crc, 4);
    put(head, bigSizes ? kZip32Limit : entry.packedSize, 4);
    put(head, bigSizes ? kZip32Limit : entry.size, 4);
    put(head, fileName.size(), 2);
    put(head, zip64 ? 20 : 0, 2);
    head += fileName;
    if (zip64) {
        put(head, kZip64ExtraField, 2);
        put(head, 16, 2);
        put(head, bigSizes ? entry.size : 0, 8);
        put(head, bigSizes ? entry.packedSize : 0, 8);
    }
    addDirectoryRecord(fileName, entry, position_);
    return write(head.data(), head.size(), name);
}

void ZipWriter::addDirectoryRecord(const std::string& name, const Entry& entry, quint64 offset) {
    std::string zip64;
    if (entry.size >= kZip32Limit)
        put(zip64, entry.size, 8);
    if (entry.packedSize >= kZip32Limit)
        put(zip64, entry.packedSize, 8);
    if (offset >= kZip32Limit)
        put(zip64, offset, 8);
    std::string& record = directory_;
    put(record, kDirectoryRecord, 4);
    put(record, zip64.empty() ? 0 : kZip64Version, 2);
    put(record, zip64.empty() ? kVersion : kZip64Version, 2);
    put(record, 0, 2);  // flags
    put(record, kDeflated, 2);
    put(record, kDosDate, 4);
    put(record, entry.crc, 4);
    put(record, field32(entry.packedSize), 4);
    put(record, field32(entry.size), 4);
    put(record, name.size(), 2);
    put(record, zip64.empty() ? 0 : zip64.size() + 4, 2);
    put(record, 0, 2);  // no comment
    put(record, 0, 2);  // the disk
    put(record, entry.internalAttributes, 2);
    put(record, 0, 4);  // external attributes
    put(record, field32(offset), 4);
    record += name;
    if (!zip64.empty()) {
        put(record, kZip64ExtraField, 2);
        put(record, zip64.size(), 2);
        record += zip64;
    }
    ++entries_;
}

Status ZipWriter::write(const char* data, size_t size, const char* what) {
    if (!status_.ok())
        return status_;
    int error = 0;
    if (!writeAll(*device_, data, qint64(size), &error)) {
        status_ =
            systemFailure(error, QStringLiteral("cannot write %1").arg(QString::fromLatin1(what)));
    }
    position_ += size;
    return status_;
}

// A fault of ours: a sheet's data shorter than its head says.
Status ZipWriter::entryEnded() {
    if (status_.ok() && remaining_ > 0) {
        status_ = Status::failure(
            QStringLiteral("cannot write the sheet: %1 of its packed bytes never came")
                .arg(remaining_));
    }
    return status_;
}

}  // namespace harvelo::xlsx
