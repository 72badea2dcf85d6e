#pragma once

#include <QString>

namespace harvelo {

// The path that stands for standard output where a workbook is saved (the
// automation request SaveAs, the workbook writer's save), as on a command line.
inline QString standardOutputPath() {
    return QStringLiteral("-");
}

}  // namespace harvelo
