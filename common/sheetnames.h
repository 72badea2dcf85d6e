#pragma once

#include <QString>
#include <QStringList>

namespace harvelo {

// The name the spreadsheet gives its `number`th sheet (from 1) when none
// is asked for: "Sheet1", "Sheet2" …
inline QString defaultSheetName(int number) {
    return QStringLiteral("Sheet%1").arg(number);
}

// The longest sheet name, in UTF-16 code units as the spreadsheet counts.
constexpr int kMaxSheetNameLength = 31;

// Why `name` cannot name a sheet of a workbook whose other sheets are
// `others`, for a person to read; empty when it can. The spreadsheet's rules:
// 1 to 31 characters, none of [ ] : * ? / \, no ' at either end, not
// "History" (which it keeps for itself), and no two sheets whose names differ
// only in letter case (compared after Unicode case folding, so "Đà Nẵng" and
// "đà nẵng" are the same sheet). Control characters and unpaired surrogates
// are refused too: the workbook's XML cannot hold them.
QString sheetNameProblem(const QString& name, const QStringList& others = QStringList());

// A name that passes sheetNameProblem() against `taken`, made from `wanted`:
// characters a name cannot hold become "_", a ' at either end too, it is cut
// to fit, and a name already taken (or "History") gets " (2)", " (3)" … An
// empty `wanted` becomes "Sheet".
QString uniqueSheetName(const QString& wanted, const QStringList& taken);

}  // namespace harvelo
