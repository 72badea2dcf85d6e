#pragma once

#include "xlsx/status.h"

#include <QString>

#include <string>

class QIODevice;

namespace harvelo::xlsx {

// A zip container, written straight to a device: the bytes zlib's minizip
// 1.1 writes for the same entries (tst_zipwriter compares them; only past
// 0xFFFF entries do we add the ZIP64 end record it lacks), without its
// byte-by-byte copy of data that is already deflated. Every entry's CRC and
// sizes are known before its head is written, so nothing is ever rewritten:
// a sequential device would do. Entries carry the fixed date 1980-01-01, no
// data descriptors, and ZIP64 records only where a size or an offset needs
// them, as libxlsxwriter writes its workbooks. Every write is checked: the
// first failure is kept and returned by every later call.
class ZipWriter {
public:
    explicit ZipWriter(QIODevice* device);
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // One entry, deflated here by zlib at its default level.
    Status addFile(const char* name, const std::string& data);

    // One entry whose data arrives already deflated (a raw deflate stream) in
    // as many pieces as the caller likes: `packedSize` bytes in all, which
    // inflate to `size` bytes with the CRC `crc`. `zip64` asks for the ZIP64
    // fields even where the sizes fit in 32 bits (where they do not, they are
    // there anyway), as minizip's flag of the same name does.
    Status beginDeflatedFile(const char* name, quint64 packedSize, quint64 size, quint32 crc,
                             bool zip64 = false);
    Status writeDeflated(const char* data, size_t size);
    Status endDeflatedFile();

    // Writes the central directory and the end records; the device stays open.
    Status close();

private:
    struct Entry {
        quint64 packedSize;
        quint64 size;
        quint32 crc;
        quint16 internalAttributes;  // 1: the data is text, as zlib judged it
        bool zip64;
    };

    Status beginEntry(const char* name, const Entry& entry);
    void addDirectoryRecord(const std::string& name, const Entry& entry, quint64 offset);
    Status write(const char* data, size_t size, const char* what);
    Status entryEnded();

    QIODevice* device_;
    quint64 position_;       // where the next byte goes, counted from the device's start
    quint64 remaining_ = 0;  // packed bytes of the open entry still to come
    quint64 entries_ = 0;
    std::string directory_;  // the central directory so far
    Status status_;
};

}  // namespace harvelo::xlsx
