#include "fileidentity.h"

#include <QDir>
#include <QFileInfo>

namespace harvelo {

namespace {

// The path with its folder resolved, for a file that may not exist yet.
QString placeOf(const QString& path) {
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') +
                           info.fileName());
}

}  // namespace

// Windows' file systems ignore letter case.
bool sameFile(const QString& a, const QString& b) {
    return placeOf(a).compare(placeOf(b), Qt::CaseInsensitive) == 0;
}

}  // namespace harvelo
