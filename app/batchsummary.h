#pragma once

#include <QString>
#include <QStringList>

#include <climits>

namespace harvelo::tooltip {

// The status line's tooltip after several dropped files, one item a line:
// how many were converted ("59 of 60 converted"), then the files that failed
// with their reasons (what needs doing comes first), then the workbooks
// written. Past `maxLines` lines the list is cut, and a last line counts the
// files left out ("… and 12 more").
QString batchSummary(const QStringList& written, const QStringList& failed, int maxLines = INT_MAX);

}  // namespace harvelo::tooltip
