/*
 * Derives the name purely from the path's text, without touching the file system.
 */
#include "core/outputpath.h"

namespace harvelo {

QString outputPathFor(const QString& sourcePath) {
    if (sourcePath.isEmpty())
        return QString();
    static const QString txt = QStringLiteral(".txt");
    // "a.TXT" gives "a.xlsx", "a.csv" gives "a.csv.xlsx".
    if (sourcePath.endsWith(txt, Qt::CaseInsensitive))
        return sourcePath.left(sourcePath.size() - txt.size()) + QStringLiteral(".xlsx");
    return sourcePath + QStringLiteral(".xlsx");
}

}  // namespace harvelo
