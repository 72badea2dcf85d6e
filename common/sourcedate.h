#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace harvelo {

// SOURCE_DATE_EPOCH, the seconds since 1970 that a reproducible build dates
// its files with. The workbook's properties write the year in four digits,
// and the zip format's times start in 1980, so only a time in 1980 to 9999
// is taken: a later one gave a workbook that readers refuse. Any other value
// is ignored (the workbook is dated now), and the command warns.
struct SourceDate {
    std::optional<QDateTime> time;  // UTC; none when unset or ignored
    bool ignored = false;           // set (not empty), but no number of seconds in 1980 to 9999
    QString value;                  // as set, for the warning
};

SourceDate sourceDateEpoch();

}  // namespace harvelo
