#pragma once

namespace harvelo {

// The worksheet's limits, as the spreadsheet has them.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// Characters in one cell, counted as the spreadsheet counts them: UTF-16 code
// units of the text itself, before any escaping for the file.
constexpr int kMaxCellLength = 32767;

}  // namespace harvelo
