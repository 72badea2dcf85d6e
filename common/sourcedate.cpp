/*
 * Turns one environment variable into a date, a refusal that keeps its text, or neither when
 * unset.
 */
#include "common/sourcedate.h"

namespace harvelo {

namespace {

// 1980-01-01 00:00:00 and 9999-12-31 23:59:59 UTC.
constexpr qint64 kEarliest = 315532800;
constexpr qint64 kLatest = 253402300799;

}  // namespace

SourceDate sourceDateEpoch() {
    SourceDate date;
    // Empty is unset, as Windows has it.
    if (qEnvironmentVariableIsEmpty("SOURCE_DATE_EPOCH"))
        return date;
    date.value = qEnvironmentVariable("SOURCE_DATE_EPOCH");
    bool number = false;
    const qint64 seconds = date.value.toLongLong(&number);
    // Both ends count: 315532800 is taken, while 315532799 or text that is no number leaves `time`
    // empty.
    if (number && seconds >= kEarliest && seconds <= kLatest)
        date.time = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    else
        date.ignored = true;
    return date;
}

}  // namespace harvelo
