#pragma once

#include "xlsx/status.h"

#include <QString>

namespace harvelo::xlsx {

// Whether the file already at `path` (through a symbolic link, the file it
// names) may be replaced by a workbook: nothing there, an empty file, or a
// zip package (what every workbook is). Anything else is refused with what
// it is, so that no text, picture or program is ever lost to a save, even
// where the file system's idea of which file is which cannot be trusted (a
// name that differs only by letter case, a network share, a FUSE mount).
// A file that cannot be read to tell is refused too.
Status mayReplace(const QString& path);

}  // namespace harvelo::xlsx
