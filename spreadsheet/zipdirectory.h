#pragma once

#include <QByteArray>
#include <QString>

namespace spreadsheet {

// The uncompressed size of one entry of a zip file, read from its central
// directory, or -1 when the file cannot be read or has no such entry.
qint64 zipEntrySize(const QString& zipPath, const QByteArray& entryName);

}  // namespace spreadsheet
