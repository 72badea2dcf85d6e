#include "xlsx/zipwriter.h"

#include "xlsx/devicewrite.h"

#include <QIODevice>

#include <cerrno>

#include <minizip/zip.h>

namespace xlsx {

namespace {

// minizip reaches the device through these; `stream` is the QIODevice and
// `opaque` the int that keeps the system's error number of a failed write.
voidpf openDevice(voidpf, const void* device, int) {
    return const_cast<void*>(device);
}

uLong readDevice(voidpf, voidpf stream, void* buffer, uLong size) {
    const qint64 count =
        static_cast<QIODevice*>(stream)->read(static_cast<char*>(buffer), qint64(size));
    return count < 0 ? 0 : uLong(count);
}

uLong writeDevice(voidpf opaque, voidpf stream, const void* buffer, uLong size) {
    if (writeAll(*static_cast<QIODevice*>(stream), static_cast<const char*>(buffer), qint64(size),
                 static_cast<int*>(opaque)))
        return size;
    return 0;
}

ZPOS64_T tellDevice(voidpf, voidpf stream) {
    return ZPOS64_T(static_cast<QIODevice*>(stream)->pos());
}

long seekDevice(voidpf opaque, voidpf stream, ZPOS64_T offset, int origin) {
    auto* device = static_cast<QIODevice*>(stream);
    qint64 position = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        position += device->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        position += device->size();
    errno = 0;
    if (device->seek(position))
        return 0;
    *static_cast<int*>(opaque) = errno;
    return -1;
}

int closeDevice(voidpf, voidpf) {
    return 0;  // the device belongs to the caller
}

int noDeviceError(voidpf, voidpf) {
    return 0;  // each write's count already tells
}

zip_fileinfo entryInfo() {
    zip_fileinfo info = {};
    info.tmz_date.tm_mday = 1;
    info.tmz_date.tm_year = 1980;
    return info;
}

}  // namespace

ZipWriter::ZipWriter(QIODevice* device) {
    zlib_filefunc64_def functions = {};
    functions.zopen64_file = openDevice;
    functions.zread_file = readDevice;
    functions.zwrite_file = writeDevice;
    functions.ztell64_file = tellDevice;
    functions.zseek64_file = seekDevice;
    functions.zclose_file = closeDevice;
    functions.zerror_file = noDeviceError;
    functions.opaque = &writeError_;
    zip_ = zipOpen2_64(device, APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zip_)
        status_ = Status::failure(QStringLiteral("cannot start the zip container"));
}

ZipWriter::~ZipWriter() {
    if (zip_)
        zipClose(zip_, nullptr);
}

Status ZipWriter::check(int result, const char* what) {
    if (status_.ok() && result != ZIP_OK) {
        const QString part = QString::fromLatin1(what);
        // A write or seek that failed gives the system's reason; otherwise
        // minizip refused (ZIP_PARAMERROR, ZIP_INTERNALERROR: a fault of ours).
        status_ = writeError_ >= 0
                      ? systemFailure(writeError_, QStringLiteral("cannot write %1").arg(part))
                      : Status::failure(QStringLiteral("cannot write %1: the zip library failed "
                                                       "(%2)")
                                            .arg(part)
                                            .arg(result));
    }
    return status_;
}

Status ZipWriter::addFile(const char* name, const std::string& data) {
    if (!status_.ok())
        return status_;
    const zip_fileinfo info = entryInfo();
    if (!check(zipOpenNewFileInZip4_64(zip_, name, &info, nullptr, 0, nullptr, 0, nullptr,
                                       Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                       DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, 0),
               name)
             .ok())
        return status_;
    if (!check(zipWriteInFileInZip(zip_, data.data(), unsigned(data.size())), name).ok())
        return status_;
    return check(zipCloseFileInZip(zip_), name);
}

Status ZipWriter::beginDeflatedFile(const char* name, bool zip64) {
    if (!status_.ok())
        return status_;
    const zip_fileinfo info = entryInfo();
    return check(
        zipOpenNewFileInZip4_64(zip_, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, zip64 ? 1 : 0),
        name);
}

Status ZipWriter::writeDeflated(const char* data, size_t size) {
    // minizip takes at most 4 GiB a call.
    constexpr size_t kStep = 1u << 30;
    while (status_.ok() && size > 0) {
        const size_t step = size < kStep ? size : kStep;
        if (!check(zipWriteInFileInZip(zip_, data, unsigned(step)), "the sheet").ok())
            break;
        data += step;
        size -= step;
    }
    return status_;
}

Status ZipWriter::endDeflatedFile(quint64 uncompressedSize, quint32 crc) {
    if (!status_.ok())
        return status_;
    return check(zipCloseFileInZipRaw64(zip_, uncompressedSize, crc), "the sheet");
}

Status ZipWriter::close() {
    if (!status_.ok())
        return status_;
    void* zip = zip_;
    zip_ = nullptr;
    return check(zipClose(zip, nullptr), "the zip directory");
}

}  // namespace xlsx
