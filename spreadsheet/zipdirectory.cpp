/*
 * Looks up a zip entry's uncompressed size without unpacking anything. It finds the
 * end-of-directory record by searching back from the file's end, follows it to the central
 * directory, and walks that entry by entry until the name matches. Record fields are little-endian
 * at fixed offsets.
 */
#include "spreadsheet/zipdirectory.h"

#include <QFile>

#include <cstring>

namespace spreadsheet {

namespace {

quint32 le32(const char* p) {
    // Through unsigned bytes, so that a byte above 0x7F is not sign-extended into the higher ones.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

quint16 le16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint16(u[0] | u[1] << 8);
}

}  // namespace

qint64 zipEntrySize(const QString& zipPath, const QByteArray& entryName) {
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The end-of-directory record sits in the last 22 bytes plus a comment of
    // at most 65,535 bytes.
    const qint64 tail = qMin<qint64>(file.size(), 22 + 65535);
    if (tail < 22 || !file.seek(file.size() - tail))
        return -1;
    const QByteArray end = file.read(tail);
    // The last place where the 22-byte record fits; without an archive comment it matches at once.
    int at = end.size() - 22;
    while (at >= 0 && le32(end.constData() + at) != 0x06054b50)
        --at;
    if (at < 0)
        return -1;
    const quint32 directorySize = le32(end.constData() + at + 12);
    const quint32 directoryOffset = le32(end.constData() + at + 16);
    if (!file.seek(directoryOffset))
        return -1;
    const QByteArray directory = file.read(directorySize);
    if (directory.size() != int(directorySize))
        return -1;
    for (int p = 0; p + 46 <= directory.size();) {
        const char* entry = directory.constData() + p;
        if (le32(entry) != 0x02014b50)
            return -1;
        const int nameLength = le16(entry + 28);
        // An entry is 46 fixed bytes, then name, extra field and comment: a 10-byte name alone
        // makes 56.
        const int next = p + 46 + nameLength + le16(entry + 30) + le16(entry + 32);
        if (next > directory.size())
            return -1;
        // Lengths first, so that memcmp stays inside the name.
        if (nameLength == entryName.size() &&
            std::memcmp(entry + 46, entryName.constData(), size_t(nameLength)) == 0)
            return le32(entry + 24);
        p = next;
    }
    return -1;
}

}  // namespace spreadsheet
