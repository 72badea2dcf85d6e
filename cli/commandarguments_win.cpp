#include "commandarguments.h"

#include <QCoreApplication>

// Qt reads Windows' own UTF-16 command line: nothing is lost.
QStringList commandArguments(int, char*[]) {
    return QCoreApplication::arguments();
}
