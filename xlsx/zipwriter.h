#pragma once

#include "xlsx/status.h"

#include <QString>

#include <string>

class QIODevice;

namespace xlsx {

// A zip container written to a seekable device, through zlib's minizip (which
// can take entries that are already deflated). Entries carry the fixed date
// 1980-01-01, no data descriptors, and zip64 records only where a size needs
// them, as libxlsxwriter writes its workbooks. Every write is checked: the
// first failure is kept and returned by every later call.
class ZipWriter {
public:
    explicit ZipWriter(QIODevice* device);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // One entry, deflated here by zlib at its default level.
    Status addFile(const char* name, const std::string& data);

    // One entry whose data arrives already deflated (a raw deflate stream).
    Status beginDeflatedFile(const char* name, bool zip64);
    Status writeDeflated(const char* data, size_t size);
    Status endDeflatedFile(quint64 uncompressedSize, quint32 crc);

    // Writes the central directory; the device stays open.
    Status close();

private:
    Status check(int result, const char* what);

    void* zip_ = nullptr;
    int writeError_ = -1;  // errno of the write or seek that failed, -1 before
    Status status_;
};

}  // namespace xlsx
