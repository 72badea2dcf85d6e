#pragma once

#include "core/error.h"
#include "core/texttable.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace harvelo {

// Reads the records of a text file. UTF-8 unless the file starts with a UTF-16
// or UTF-32 byte-order mark, or `format` names another encoding; CR LF and LF
// end lines alike. Bytes that are not valid text, a NUL character, a byte the
// encoding does not define, broken quoting or more records than rows are
// errors that name the first offending line: nothing is silently replaced or
// dropped. So are a line with more fields than a worksheet has columns and a
// field longer than a cell holds.
Result<LineTable> readTextLines(const QString& path, const TextFormat& format = TextFormat());
// The same rules applied to bytes already in memory.
Result<LineTable> parseTextLines(QByteArray bytes, const TextFormat& format = TextFormat());
// The same rules for a source read piece by piece, such as standard input or
// a named pipe: reading stops at the first line that a worksheet cannot hold,
// so an endless stream is refused after about what a sheet holds. `sizeHint`
// (the file's size, when known) sizes the table once.
Result<LineTable> readTextLines(QIODevice& source, const TextFormat& format = TextFormat(),
                                qint64 sizeHint = 0);

}  // namespace harvelo
