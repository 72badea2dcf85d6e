/*
 * Linux keeps one folder per thread in /proc/self/task; without /proc the count is 0.
 */
#include "tests/support/threadcount.h"

#include <QDir>

int threadCountOfThisProcess() {
    return QDir(QStringLiteral("/proc/self/task"))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
        .size();
}
