#pragma once

#include <QString>

namespace harvelo {

// The name that stands for standard input or output on a command line.
inline QString standardStreamArgument() {
    return QStringLiteral("-");
}

// The path that stands for standard output where a workbook is saved (the
// automation request SaveAs, the workbook writer's save): the command line's
// name for it.
inline QString standardOutputPath() {
    return standardStreamArgument();
}

}  // namespace harvelo
